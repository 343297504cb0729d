#include "app/studio/sidebar/orientation_tiles.h"

#include <QHBoxLayout>

#include "app/base/localized.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_style.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

QPushButton* orientationTile(const QString& title, std::string_view image, QWidget* parent)
{
    auto* button = new QPushButton(SystemImage::icon(image), title, parent);
    // Each tile takes its share of the row, whatever its label asks.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace

OrientationTiles::OrientationTiles(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), landscape_(orientationTile(ui::localized("Landscape"), "rectangle", this)),
      portrait_(orientationTile(ui::localized("Portrait"), "rectangle.portrait", this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(landscape_, 1);
    row->addWidget(portrait_, 1);
    // No exclusive group: the chosen tile sends its orientation again when pressed.
    const auto send = [this](const char* orientation) {
        session_.run(QStringLiteral("render"), JSON::object({{"orientation", orientation}}));
    };
    connect(landscape_, &QPushButton::clicked, this, [send] { send("landscape"); });
    connect(portrait_, &QPushButton::clicked, this, [send] { send("portrait"); });
    connect(&session_, &StudioSession::layoutChanged, this, &OrientationTiles::follow);
    connect(&session_, &StudioSession::jobChanged, this, &OrientationTiles::follow);
    follow();
}

void OrientationTiles::follow()
{
    const bool portrait = Engine::isPortrait(session_.layout());
    ChoiceStyle::apply(*landscape_, !portrait);
    ChoiceStyle::apply(*portrait_, portrait);
    const bool busy = session_.job().busy;
    landscape_->setEnabled(!busy);
    portrait_->setEnabled(!busy);
}

}  // namespace rirazovar
