#include "app/shell/studio_root_view.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "app/access/access_view.h"
#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/base/recent_projects.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/maker/maker_building_view.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_view.h"
#include "app/maker/maker_who_view.h"
#include "app/session/studio_session.h"
#include "app/shell/access_steps.h"
#include "app/shell/feedback_places.h"
#include "app/shell/journey_strip.h"
#include "app/shell/language_menu.h"
#include "app/shell/sheet_place.h"
#include "app/shell/studio_model.h"
#include "app/storefront/pricing_sheet.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_divider.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

namespace {

// A surface of the window: filled with its background colour, and tinted with the headline ink for the
// selection, links and focus of the controls on it; again at each change of the appearance.
void keepSurface(QWidget& widget, AdaptiveColour background)
{
    widget.setAutoFillBackground(true);
    tintWithInk(widget, background);
}

// A view leaving the window: hidden at once (a studio window's toolbar goes with it), deleted once the
// event that replaced it is over (a button of it may still be in its click).
void letGo(QWidget* view)
{
    if (view == nullptr)
        return;
    view->hide();
    view->deleteLater();
}

QVBoxLayout* bareColumn(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// --- SessionContent ---

SessionContent::SessionContent(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), view_(new NativeStudioView(session, this))
{
    bareColumn(this)->addWidget(view_);
}

// --- SessionJourneyStrip ---

SessionJourneyStrip::SessionJourneyStrip(StudioModel& studio, StudioSession& session, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      session_(session),
      strip_(new JourneyStrip(journeyStripInputs(RootState::of(studio)), [this](JourneyStep step) {
          chooseSessionStep(studio_, session_, step);
      }, this))
{
    bareColumn(this)->addWidget(strip_);
    connect(&session, &StudioSession::stepChanged, this, &SessionJourneyStrip::refresh);
    connect(&session, &StudioSession::completionChanged, this, &SessionJourneyStrip::refresh);
}

void SessionJourneyStrip::refresh()
{
    RootState state = RootState::of(studio_);
    // The strip speaks of the session it was made for.
    state.phase = StudioModel::Phase::studio;
    state.sessionStep = session_.step();
    state.completion = session_.completion().has_value();
    strip_->setInputs(journeyStripInputs(state));
}

// --- MakerStripBody ---

MakerStripBody::MakerStripBody(StudioModel& studio, MakerModel& maker, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      maker_(&maker),
      makerAlive_(&maker),
      strip_(new JourneyStrip({}, [this](JourneyStep step) { chooseFirstRunStep(studio_, step); }, this))
{
    bareColumn(this)->addWidget(strip_);
    connect(&maker, &MakerModel::stepChanged, this, &MakerStripBody::refresh);
    connect(&studio, &StudioModel::firstRunStepChanged, this, &MakerStripBody::refresh);
    refresh();
}

void MakerStripBody::refresh()
{
    RootState state = RootState::of(studio_);
    state.phase = StudioModel::Phase::noProject;
    if (MakerModel* maker = this->maker())
        state.makerStep = maker->step();
    strip_->setInputs(journeyStripInputs(state));
}

// --- MakerJourneyStrip ---

MakerJourneyStrip::MakerJourneyStrip(StudioModel& studio, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      strip_(new JourneyStrip({}, [this](JourneyStep step) { chooseFirstRunStep(studio_, step); }, this))
{
    bareColumn(this)->addWidget(strip_);
    connect(&studio, &StudioModel::firstRunStepChanged, this, &MakerJourneyStrip::refresh);
    connect(&studio, &StudioModel::makerChanged, this, &MakerJourneyStrip::refresh);
    refresh();
}

JourneyStrip& MakerJourneyStrip::strip() const { return body_ ? body_->strip() : *strip_; }

void MakerJourneyStrip::refresh()
{
    MakerModel* maker = studio_.maker();
    if (body_ && body_->maker() != maker) {
        letGo(std::exchange(body_, nullptr));
    }
    if (maker && !body_) {
        body_ = new MakerStripBody(studio_, *maker, this);
        layout()->addWidget(body_);
        body_->show();
    }
    strip_->setVisible(!body_);
    if (!body_) {
        RootState state = RootState::of(studio_);
        state.phase = StudioModel::Phase::noProject;
        state.makerStep = std::nullopt;
        strip_->setInputs(journeyStripInputs(state));
    }
}

// --- StudioRootView ---

StudioRootView::StudioRootView(StudioModel& studio, QWidget* parent)
    : StudioRootView(studio, PhotosAccess::shared(), parent)
{
}

StudioRootView::StudioRootView(StudioModel& studio, PhotosAccess& access, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      access_(access),
      header_(new QWidget(this)),
      feedback_(new FeedbackButton(FeedbackCenter::shared(), header_)),
      stack_(new QStackedWidget(this)),
      toolbar_(new QToolBar(this)),
      back_(new QAction(toolbar_)),
      language_(new LanguageMenu(toolbar_)),
      sheets_{{
          {&StudioModel::showingHelp, &StudioModel::setShowingHelp, &StudioModel::showingHelpChanged,
           []() -> QWidget* { return new HowItWorksSheet; }, {}},
          {&StudioModel::showingPricing, &StudioModel::setShowingPricing, &StudioModel::showingPricingChanged,
           []() -> QWidget* { return new PricingSheet; }, {}},
          {&StudioModel::reportingProblem, &StudioModel::setReportingProblem, &StudioModel::reportingProblemChanged,
           []() -> QWidget* { return new ReportProblemSheet; }, {}},
      }}
{
    setObjectName(QStringLiteral("studioRootView"));
    // The whole window on paper, every control tinted with the headline ink.
    keepSurface(*this, StudioPalette::paper);

    // The toolbar of the no-project phase: the way back at the leading end, the language at the trailing.
    toolbar_->setObjectName(QStringLiteral("rootToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A toolbar fills with its button colour by default: here it takes the surface's.
    toolbar_->setBackgroundRole(QPalette::Window);
    keepSurface(*toolbar_, StudioPalette::card);
    back_->setIcon(SystemImage::icon("chevron.backward"));
    toolbar_->addAction(back_);
    auto* space = new QWidget(toolbar_);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(space);
    toolbar_->addWidget(language_);
    connect(back_, &QAction::triggered, this, [this] { studio_.returnToProject(); });

    // The header row: the strip, then the feedback button with 12 points after it, on the card colour. The
    // button's own room for its glow takes those 12 points.
    header_->setObjectName(QStringLiteral("rootHeader"));
    keepSurface(*header_, StudioPalette::card);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 12 - FeedbackButton::glowRoomX, 0);
    row->setSpacing(0);
    row->addWidget(feedback_, 0, Qt::AlignVCenter);

    stack_->setObjectName(QStringLiteral("rootContent"));
    stack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    auto* column = bareColumn(this);
    column->addWidget(toolbar_);
    column->addWidget(header_);
    column->addWidget(new StudioDivider(this));
    column->addWidget(stack_, 1);

    for (const auto changed : {&StudioModel::phaseChanged, &StudioModel::firstRunStepChanged, &StudioModel::makerChanged,
                               &StudioModel::returnProjectChanged}) {
        connect(&studio_, changed, this, &StudioRootView::sync);
    }
    for (auto& binding : sheets_)
        connect(&studio_, binding.changed, this, [this, &binding] { syncSheet(binding); });
    sync();
    for (auto& binding : sheets_)
        syncSheet(binding);
}

StudioRootView::~StudioRootView()
{
    // A toolbar handed to the main window is the window's child: it goes with this view.
    if (toolbar_ && toolbar_->parentWidget() != this)
        delete toolbar_;
}

JourneyStrip& StudioRootView::journeyStrip() const
{
    if (auto* session = qobject_cast<SessionJourneyStrip*>(stripView_))
        return session->strip();
    return static_cast<MakerJourneyStrip*>(stripView_)->strip();
}

StudioSheet* StudioRootView::sheet(Sheet which) const { return sheets_.at(static_cast<std::size_t>(which)).sheet; }

void StudioRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        syncToolbar();
}

void StudioRootView::sync()
{
    syncStrip();
    syncContent();
    syncToolbar();
}

void StudioRootView::syncStrip()
{
    StudioSession* session = studio_.session();
    if (stripView_ && stripSession_ == session)
        return;
    letGo(stripView_);
    stripSession_ = session;
    if (session)
        stripView_ = new SessionJourneyStrip(studio_, *session, header_);
    else
        stripView_ = new MakerJourneyStrip(studio_, header_);
    static_cast<QHBoxLayout*>(header_->layout())->insertWidget(0, stripView_, 1);
    stripView_->show();
}

void StudioRootView::syncContent()
{
    Shown shown;
    shown.kind = rootContent(RootState::of(studio_));
    switch (shown.kind) {
    case RootContent::session: shown.object = studio_.session(); break;
    case RootContent::maker: shown.object = studio_.maker(); break;
    case RootContent::building:
        shown.name = std::get<StudioModel::FirstRunStep::Building>(studio_.firstRunStep().value()).name;
        break;
    case RootContent::makerWho:
    case RootContent::access: break;
    }
    if (contentView_ && shown == shown_)
        return;
    QWidget* previous = std::exchange(contentView_, makeContent(shown));
    shown_ = shown;
    stack_->addWidget(contentView_);
    stack_->setCurrentWidget(contentView_);
    if (previous) {
        stack_->removeWidget(previous);
        letGo(previous);
    }
}

QWidget* StudioRootView::makeContent(const Shown& shown)
{
    switch (shown.kind) {
    case RootContent::session: return new SessionContent(*studio_.session());
    case RootContent::maker: return new MakerView(studio_, *studio_.maker());
    case RootContent::makerWho: return new MakerWhoView(studio_, &access_);
    case RootContent::building: return new MakerBuildingView(studio_, shown.name);
    case RootContent::access: {
        auto* view = new AccessView(access_, StudioPalette::coral);
        followAccessView(*view, studio_);
        return view;
    }
    }
    return new QWidget;
}

void StudioRootView::placeToolbar()
{
    // In a main window the toolbar takes the window's top edge, as the studio window's does.
    if (auto* main = qobject_cast<QMainWindow*>(window()); main && toolbar_->parentWidget() != main) {
        main->addToolBar(Qt::TopToolBarArea, toolbar_);
    }
}

void StudioRootView::syncToolbar()
{
    const bool noProject = studio_.phase() == StudioModel::Phase::noProject;
    if (isVisible())
        placeToolbar();
    const auto& returnProject = studio_.returnProject();
    back_->setVisible(noProject && returnProject.has_value());
    back_->setText(returnProject ? ui::localized("Back to %@", {projectTitle(*returnProject)}) : QString());
    toolbar_->setVisible(noProject);
    // Without a project the window is the application's; the studio window names its poster.
    if (noProject && window() != nullptr)
        window()->setWindowTitle(appName());
}

void StudioRootView::syncSheet(SheetBinding& binding)
{
    const bool asked = (studio_.*binding.flag)();
    if (asked && !binding.sheet) {
        auto* sheet = new StudioSheet(*this, true);
        auto* content = binding.make();
        sheet->setContent(content);
        if (auto* place = qobject_cast<SheetPlace*>(content))
            connect(place, &SheetPlace::dismissed, sheet, &StudioSheet::finish);
        binding.sheet = sheet;
        // However the sheet ends (its own control, Escape, the close button), the flag goes back to false.
        connect(sheet, &QDialog::finished, this, [this, &binding, sheet] {
            if (binding.sheet == sheet) {
                binding.sheet = nullptr;
                (studio_.*binding.setFlag)(false);
            }
            sheet->deleteLater();
        });
        sheet->open();
    } else if (!asked && binding.sheet) {
        // The flag reset elsewhere closes the sheet; nothing else to do.
        StudioSheet* sheet = std::exchange(binding.sheet, nullptr);
        sheet->finish();
    }
}

}  // namespace rirazovar
