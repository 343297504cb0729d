#include "app/ordering/print_size_chooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/size_scale.h"
#include "app/session/studio_session.h"
#include "app/studio/button_look.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/sidebar_glyph.h"
#include "app/studio/studio_divider.h"

namespace rirazovar {

namespace {

constexpr int markWidth = 12;
constexpr int markSpacing = 8;

}  // namespace

PrintSizeChooser::PrintSizeChooser(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), scale_(nullptr)
{
    setObjectName(QStringLiteral("sizeChooser"));
    const std::vector<std::string> sizes = PrintOrderPanel::chooserSizes();
    const std::string current = panel_.paper();
    const bool portrait = panel_.portrait();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(orderText(ui::localized("Size"), PlatformText::headline(), std::nullopt, this));
    scale_ = new SizeScale({current, portrait, sizes, false, std::nullopt}, this);
    scale_->setFixedHeight(scaleHeight);
    column->addWidget(scale_);
    column->addWidget(orderText(ui::localized("To scale, beside a person of 1.70 m."), PlatformText::caption(),
                                StudioPalette::secondaryInk, this));
    column->addWidget(new StudioDivider(this));

    auto* list = new QVBoxLayout;
    list->setSpacing(rowSpacing);
    for (const std::string& size : sizes) {
        const bool chosen = size == current;
        auto* row = new ContentButton(this);
        row->setObjectName(QString::fromStdString(size));
        const QString label = PaperSystem::sizeLabel(size, portrait);
        const QString note = panel_.sizeRowNote(size);
        row->setAccessibleName(label);
        row->setAccessibleDescription(note);
        setAccessibleValue(*row, chosen ? ui::localized("chosen") : QString());

        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
        line->setSpacing(markSpacing);
        QFont markFont = PlatformText::caption();
        auto* mark = new SidebarGlyph("checkmark", PlatformText::pixels(markFont), StudioPalette::coral,
                                      QSize(markWidth, QFontMetrics(PlatformText::body()).height()), row);
        mark->setObjectName(QStringLiteral("checkmark"));
        // Transparent on the other rows, so that every label starts at the same place.
        QSizePolicy keepRoom = mark->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(keepRoom);
        mark->setVisible(chosen);
        line->addWidget(mark, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(rowSpacing);
        QLabel* name = orderText(label, PlatformText::body(), chosen ? StudioPalette::coral : StudioPalette::ink, row);
        name->setWordWrap(false);
        texts->addWidget(name);
        if (!note.isEmpty())
            texts->addWidget(orderText(note, PlatformText::caption(), StudioPalette::secondaryInk, row));
        line->addLayout(texts, 1);

        connect(row, &QAbstractButton::clicked, this, [this, size] { panel_.chooseSize(size); });
        list->addWidget(row);
        rows_.push_back(row);
    }
    column->addLayout(list);

    connect(&panel_.session(), &StudioSession::jobChanged, this, &PrintSizeChooser::followSession);
    followSession();
}

void PrintSizeChooser::followSession()
{
    const bool busy = panel_.session().job().busy;
    for (QAbstractButton* row : rows_)
        row->setEnabled(!busy);
}

}  // namespace rirazovar
