#include "app/studio/sidebar/size_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_style.h"
#include "app/studio/choice_tile.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/fitting_label.h"
#include "app/studio/sidebar/sidebar_glyph.h"
#include "app/studio/sidebar/sidebar_popover.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The papers offered without a shop catalogue, largest first.
const std::vector<std::string>& fixedPapers(bool us)
{
    static const std::vector<std::string> centimetres{"A0", "70x100", "50x70", "A2", "A3"};
    static const std::vector<std::string> inches{"US24x36", "US18x24", "US11x17"};
    return us ? inches : centimetres;
}

const QString paperSystemPref = QStringLiteral("studio.paperSystem");

}  // namespace

std::string StudioSidebar::currentPaper(const JSON& layout) { return stringMember(layout, "paper").value_or("A2"); }

bool StudioSidebar::isInchPaper(std::string_view paper) { return Engine::inches().contains(paper); }

bool StudioSidebar::paperSystemsDiffer() { return Catalog::sizeStepSizes(true) != Catalog::sizeStepSizes(false); }

std::vector<std::string> StudioSidebar::offeredPapers(std::string_view current)
{
    const bool us = PaperSystem::current() == PaperSystem::us;
    std::vector<std::string> papers = Catalog::sizeStepSizes(us);
    if (papers.empty())
        papers = fixedPapers(us);
    else
        std::reverse(papers.begin(), papers.end());  // the catalogue lists the smallest first
    if (std::find(papers.begin(), papers.end(), current) == papers.end())
        papers.emplace_back(current);
    return papers;
}

SizeSection::SizeSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Size"), parent), session_(session), paperButton_(new ContentButton(this)),
      paperLabel_(new FittingLabel(QString(), labelMinimumScale, paperButton_)), rulerButton_(new ContentButton(this)),
      note_(nullptr)
{
    auto* row = new QWidget(this);
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(rowSpacing);

    // The paper button: the size label, shrinking before it is cut, then a chevron.
    auto* label = new QHBoxLayout(paperButton_);
    label->setContentsMargins(labelPadding, 0, labelPadding, 0);
    label->setSpacing(rowSpacing);
    paperLabel_->setFont(PlatformText::body());
    label->addWidget(paperLabel_, 1);
    QFont chevronFont = PlatformText::caption();
    label->addWidget(new SidebarGlyph("chevron.down", PlatformText::pixels(chevronFont), StudioPalette::secondaryInk,
                                      QSize(12, 12), paperButton_),
                     0, Qt::AlignVCenter);
    paperButton_->setFixedHeight(buttonHeight);
    paperButton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    paperButton_->setAccessibleName(ui::localized("Print format"));
    setAccessibleValue(*paperButton_, QString());
    ChoiceTile::apply(*paperButton_, false, cornerRadius);
    connect(paperButton_, &QAbstractButton::clicked, this, [this] { setShowingSizes(!showingSizes_); });
    items->addWidget(paperButton_, 1);

    // The ruler button: always usable, also while an edit runs.
    auto* ruler = new QHBoxLayout(rulerButton_);
    ruler->setContentsMargins(0, 0, 0, 0);
    ruler->addWidget(new SidebarGlyph("ruler", 16, StudioPalette::ink, QSize(buttonHeight, buttonHeight), rulerButton_));
    rulerButton_->setFixedSize(buttonHeight, buttonHeight);
    const QString scaleNote = ui::localized("To scale, beside a person of 1.70 m.");
    rulerButton_->setAccessibleName(ui::localized("Size preview"));
    rulerButton_->setToolTip(plainToolTip(scaleNote));
    ChoiceTile::apply(*rulerButton_, false, cornerRadius);
    connect(rulerButton_, &QAbstractButton::clicked, this, [this] { setShowingSizePreview(!showingSizePreview_); });
    items->addWidget(rulerButton_);
    items->addStretch(0);
    addBlock(row);

    note_ = sidebarNote(ui::localized("Choose your frame when ordering."), this);
    addBlock(note_);

    connect(&session_, &StudioSession::layoutChanged, this, &SizeSection::follow);
    connect(&session_, &StudioSession::jobChanged, this, &SizeSection::follow);
    follow();
}

void SizeSection::follow()
{
    const JSON& layout = session_.layout();
    const QString shown = PaperSystem::sizeLabel(StudioSidebar::currentPaper(layout), Engine::isPortrait(layout));
    paperLabel_->setText(shown);
    setAccessibleValue(*paperButton_, shown);
    paperButton_->setEnabled(!session_.job().busy);
}

void SizeSection::setShowingSizes(bool showing)
{
    if (showing == showingSizes_)
        return;
    showingSizes_ = showing;
    ChoiceTile::apply(*paperButton_, showing, cornerRadius);
    if (showing) {
        sizes_ = makePaperList();
        sizes_->open();
    } else if (sizes_ != nullptr) {
        sizes_->close();
    }
    emit showingSizesChanged(showing);
}

void SizeSection::setShowingSizePreview(bool showing)
{
    if (showing == showingSizePreview_)
        return;
    showingSizePreview_ = showing;
    ChoiceTile::apply(*rulerButton_, showing, cornerRadius);
    if (showing) {
        preview_ = makeSizePreview();
        preview_->open();
    } else if (preview_ != nullptr) {
        preview_->close();
    }
    emit showingSizePreviewChanged(showing);
}

void SizeSection::choosePaper(const std::string& paper)
{
    setShowingSizes(false);
    if (paper == StudioSidebar::currentPaper(session_.layout()))
        return;
    session_.run(QStringLiteral("render"), JSON::object({{"paper", paper}}));
}

std::vector<QAbstractButton*> SizeSection::paperRows() const
{
    std::vector<QAbstractButton*> rows;
    if (showingSizes_ && sizes_ != nullptr)
        for (QObject* child : sizes_->children())
            if (auto* row = qobject_cast<QAbstractButton*>(child))
                rows.push_back(row);
    return rows;
}

SidebarPopover* SizeSection::makePaperList()
{
    // Made afresh at each opening: the papers on offer and the check mark follow the poster.
    auto* popover = new SidebarPopover(*paperButton_, listWidth);
    popover->setObjectName(QStringLiteral("paperList"));
    auto* rows = new QVBoxLayout(popover);
    rows->setContentsMargins(listPadding, listPadding, listPadding, listPadding);
    rows->setSpacing(listSpacing);
    const JSON& layout = session_.layout();
    const std::string current = StudioSidebar::currentPaper(layout);
    const bool portrait = Engine::isPortrait(layout);
    for (const std::string& paper : StudioSidebar::offeredPapers(current)) {
        auto* row = new PopoverRow(popover);
        row->setObjectName(QString::fromStdString(paper));
        const QString text = PaperSystem::sizeLabel(paper, portrait);
        row->setAccessibleName(text);
        const bool checked = paper == current;
        setAccessibleValue(*row, checked ? ui::localized("chosen") : QString());
        auto* contents = new QHBoxLayout(row);
        contents->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
        contents->addWidget(sidebarLabel(text, PlatformText::body(), StudioPalette::ink, row), 1);
        if (checked) {
            auto* check = new SidebarGlyph("checkmark", 14, StudioPalette::coral, QSize(16, 16), row);
            check->setObjectName(QStringLiteral("checkmark"));
            contents->addWidget(check, 0, Qt::AlignVCenter);
        }
        connect(row, &QAbstractButton::clicked, this, [this, paper] { choosePaper(paper); });
        rows->addWidget(row);
    }
    connect(popover, &SidebarPopover::closed, this, [this, popover] {
        if (sizes_ != popover)
            return;
        sizes_ = nullptr;
        setShowingSizes(false);
    });
    return popover;
}

SidebarPopover* SizeSection::makeSizePreview()
{
    auto* popover = new SidebarPopover(*rulerButton_, previewWidth);
    popover->setObjectName(QStringLiteral("sizePreview"));
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
    column->setSpacing(previewSpacing);
    const JSON& layout = session_.layout();
    const std::string paper = StudioSidebar::currentPaper(layout);
    const bool portrait = Engine::isPortrait(layout);
    column->addWidget(sidebarLabel(PaperSystem::sizeLabel(paper, portrait), PlatformText::headline(), StudioPalette::ink,
                                popover));
    QWidget* scale =
        StudioViews::shared().makeSizeScale(paper, portrait, StudioSidebar::offeredPapers(paper), popover);
    scale->setObjectName(QStringLiteral("sizeScale"));
    scale->setFixedHeight(scaleHeight);
    column->addWidget(scale);
    column->addWidget(sidebarNote(ui::localized("To scale, beside a person of 1.70 m."), popover));
    connect(popover, &SidebarPopover::closed, this, [this, popover] {
        if (preview_ != popover)
            return;
        preview_ = nullptr;
        setShowingSizePreview(false);
    });
    return popover;
}

PaperSizeBlock::PaperSizeBlock(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), label_(nullptr), centimetres_(new QPushButton(ui::localized("Centimetre sizes"), this)),
      us_(new QPushButton(ui::localized("US sizes"), this))
{
    label_ = sidebarLabel(ui::localized("Paper size"), blockLabelFont(), StudioPalette::ink, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(tileSpacing);
    for (QPushButton* tile : {centimetres_, us_}) {
        // Each tile takes its share of the row, whatever its label asks.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(tile, 1);
    }
    column->addLayout(row);
    connect(centimetres_, &QPushButton::clicked, this, [this] { choose(PaperSystem::iso); });
    connect(us_, &QPushButton::clicked, this, [this] { choose(PaperSystem::us); });
    connect(&session_, &StudioSession::layoutChanged, this, &PaperSizeBlock::follow);
    connect(&session_, &StudioSession::jobChanged, this, &PaperSizeBlock::follow);
    follow();
}

void PaperSizeBlock::choose(PaperSystem system)
{
    setStudioPref(paperSystemPref, system.rawValue());
    const std::string paper = StudioSidebar::currentPaper(session_.layout());
    const bool us = system == PaperSystem::us;
    if (StudioSidebar::isInchPaper(paper) == us)
        return;
    session_.run(QStringLiteral("render"), JSON::object({{"paper", Catalog::sizeStepMatch(paper, us)}}));
}

void PaperSizeBlock::follow()
{
    const bool inch = StudioSidebar::isInchPaper(StudioSidebar::currentPaper(session_.layout()));
    ChoiceStyle::apply(*centimetres_, !inch);
    ChoiceStyle::apply(*us_, inch);
    const bool busy = session_.job().busy;
    centimetres_->setEnabled(!busy);
    us_->setEnabled(!busy);
}

}  // namespace rirazovar
