#include "app/studio/sidebar/studio_sidebar.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/design_ideas_button.h"
#include "app/studio/sidebar/look_sections.h"
#include "app/studio/sidebar/more_options.h"
#include "app/studio/sidebar/number_of_photos.h"
#include "app/studio/sidebar/occasion_section.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/sidebar_header.h"
#include "app/studio/sidebar/size_section.h"
#include "app/studio/sidebar/tab_switch.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

// The line between the scrolling column and the pinned footer.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::hairline.resolved());
    }
};

// The scrolling column: as tall as its blocks are at the width it is given. Qt holds a scrolled widget
// at least at its minimum height, measured at its narrowest, where every note wraps onto the most lines:
// the column would end in an empty stretch.
class SidebarColumn : public QWidget {
public:
    [[nodiscard]] QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

}  // namespace

QString StudioSidebar::posterTextValue(const StudioSession& session, std::string_view key)
{
    try {
        const JSON texts = Engine::posterText(session.layout(), session.settings());
        return QString::fromStdString(stringMember(texts, key).value_or(std::string()));
    } catch (const EngineError&) {
        // Texts that cannot be worked out (an invalid occasion) show as empty fields; the session reports
        // what is wrong with the project elsewhere.
        return {};
    }
}

StudioSidebar::StudioSidebar(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), moreOpen_(studioPrefFlag(moreOptionsPref)),
      scrollArea_(new QScrollArea(this)), header_(nullptr), designIdeas_(nullptr), tabSwitch_(nullptr),
      occasion_(nullptr), size_(nullptr), look_(nullptr), lettering_(nullptr), caption_(nullptr), printing_(nullptr),
      moreOptions_(nullptr), footer_(new QWidget(this)), numberOfPhotos_(nullptr)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scrolling column takes the height the footer leaves, down to none.
    scrollArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    scrollArea_->viewport()->setAutoFillBackground(false);
    auto* content = new SidebarColumn;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(inset, topInset, inset, bottomInset);
    column->setSpacing(0);
    header_ = new SidebarHeader(session_, content);
    column->addWidget(header_);
    column->addSpacing(headerGap);
    designIdeas_ = new DesignIdeasButton(session_, content);
    column->addWidget(designIdeas_);
    column->addSpacing(designIdeasGap);
    tabSwitch_ = new TabSwitch(content);
    column->addWidget(tabSwitch_);
    column->addSpacing(tabSwitchGap);

    auto* sections = new QVBoxLayout;
    sections->setSpacing(sectionSpacing);
    occasion_ = new OccasionSection(session_, content);
    sections->addWidget(occasion_);
    size_ = new SizeSection(session_, content);
    sections->addWidget(size_);
    look_ = new LookSection(session_, content);
    sections->addWidget(look_);
    lettering_ = new LetteringSection(session_, content);
    sections->addWidget(lettering_);
    caption_ = new CaptionSection(session_, content);
    sections->addWidget(caption_);
    printing_ = new PrintingSection(session_, content);
    sections->addWidget(printing_);
    moreOptions_ = new MoreOptions(session_, moreOpen_, content);
    moreOptions_->setContentsMargins(0, moreOptionsGap - sectionSpacing, 0, 0);
    sections->addWidget(moreOptions_);
    column->addLayout(sections);
    column->addStretch(1);
    scrollArea_->setWidget(content);
    outer->addWidget(scrollArea_, 1);

    outer->addWidget(new Divider(this));

    auto* footer = new QVBoxLayout(footer_);
    footer->setContentsMargins(inset, footerInset, inset, footerInset);
    numberOfPhotos_ = new NumberOfPhotos(session_, footer_);
    footer->addWidget(numberOfPhotos_);
    outer->addWidget(footer_);

    tabSwitch_->setTab(tab_);
    connect(tabSwitch_, &TabSwitch::tabChosen, this, &StudioSidebar::setTab);
    connect(moreOptions_, &MoreOptions::flipRequested, this, [this] { setMoreOpen(!moreOpen_); });
    connect(&session_, &StudioSession::manifestChanged, this, &StudioSidebar::countStagedUploads);
    connect(&session_, &StudioSession::layoutChanged, this, &StudioSidebar::countStagedUploads);
    connect(&session_, &StudioSession::stepChanged, this, [this] { setMoreOpen(studioPrefFlag(moreOptionsPref)); });
    repaintOnAppearance(this);
    countStagedUploads();
}

void StudioSidebar::setTab(StudioTab tab)
{
    tabSwitch_->setTab(tab);
    if (tab == tab_)
        return;
    tab_ = tab;
    emit tabChanged(tab_);
}

void StudioSidebar::setMoreOpen(bool open)
{
    if (open == moreOpen_)
        return;
    moreOpen_ = open;
    setStudioPref(moreOptionsPref, open ? QStringLiteral("1") : QStringLiteral("0"));
    moreOptions_->setOpen(open);
    emit moreOpenChanged(open);
}

void StudioSidebar::countStagedUploads()
{
    tabSwitch_->setStagedUploads(static_cast<std::int64_t>(session_.uploads("staged").size()));
}

void StudioSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::paper.resolved());
}

}  // namespace rirazovar
