#include "app/studio/sidebar/mosaic_type_choice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_style.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/sidebar_section.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

QPushButton* tile(const QString& title, std::string_view image, QWidget* parent)
{
    // The image only decorates: the accessible name is the title alone.
    auto* button = new QPushButton(SystemImage::icon(image), title, parent);
    button->setAccessibleName(title);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumHeight(MosaicTypeChoice::minimumTileHeight);
    setAccessibleValue(*button, QString());
    return button;
}

}  // namespace

bool MosaicTypeChoice::fillsShape(const JSON& layout) { return integerMember(layout, "grid") == filledGrid; }

QString MosaicTypeChoice::explanation(bool filled)
{
    return filled ? ui::localized("Photos follow the outline. Small edge pieces may repeat a photo.")
                  : ui::localized("Whole square photos with open spaces inside the shape.");
}

MosaicTypeChoice::MosaicTypeChoice(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), filled_(tile(ui::localized("Filled shape"), "square.grid.3x3.fill", this)),
      open_(tile(ui::localized("Open grid"), "square.grid.3x3", this)), explanation_(sidebarNote(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(LabelledBlock::spacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addWidget(filled_, 1);
    row->addWidget(open_, 1);
    column->addLayout(row);
    column->addWidget(explanation_);

    const auto send = [this](const char* style) {
        session_.run(QStringLiteral("mosaic-style"), JSON::object({{"style", style}}));
    };
    connect(filled_, &QPushButton::clicked, this, [send] { send("filled"); });
    connect(open_, &QPushButton::clicked, this, [send] { send("open"); });
    connect(&session_, &StudioSession::layoutChanged, this, &MosaicTypeChoice::follow);
    connect(&session_, &StudioSession::jobChanged, this, &MosaicTypeChoice::follow);
    follow();
}

void MosaicTypeChoice::follow()
{
    const bool filled = fillsShape(session_.layout());
    const QString chosen = ui::localized("chosen");
    ChoiceStyle::apply(*filled_, filled);
    ChoiceStyle::apply(*open_, !filled);
    setAccessibleValue(*filled_, filled ? chosen : QString());
    setAccessibleValue(*open_, filled ? QString() : chosen);
    explanation_->setText(explanation(filled));
    const bool busy = session_.job().busy;
    filled_->setEnabled(!busy);
    open_->setEnabled(!busy);
}

}  // namespace rirazovar
