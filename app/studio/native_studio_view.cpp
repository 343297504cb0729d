#include "app/studio/native_studio_view.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/base/studio_prefs.h"
#include "app/look/accessibility_announcement.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/canvas/poster_view.h"
#include "app/studio/drawer/replacement_drawer.h"
#include "app/studio/drawer/swap_banner.h"
#include "app/studio/gift_bar.h"
#include "app/studio/save_composition_sheet.h"
#include "app/studio/saved_compositions_sheet.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/status_toast.h"
#include "app/studio/studio_divider.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_toolbar.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

const QString tipsSeenKey = QStringLiteral("studio.tipsSeen");

// The step as the content column and the column rules tell steps apart.
bool isMosaic(JourneyStep step) { return step == JourneyStep::mosaic; }
bool showsGiftChoice(JourneyStep step) { return step == JourneyStep::choose || step == JourneyStep::order; }

// A column of the split view: one view on the studio's paper, between its minimum and maximum width,
// asking for its ideal width.
class Column : public QWidget {
public:
    Column(const QString& name, int minimum, int ideal, int maximum, QWidget* parent)
        : QWidget(parent), ideal_(ideal)
    {
        setObjectName(name);
        setMinimumWidth(minimum);
        setMaximumWidth(maximum);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        repaintOnAppearance(this);
    }

    void setView(QWidget* view)
    {
        delete view_;
        view_ = view;
        if (view_)
            layout()->addWidget(view_);
    }
    [[nodiscard]] QWidget* view() const { return view_; }

    [[nodiscard]] QSize sizeHint() const override { return {ideal_, QWidget::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::paper.resolved());
    }

private:
    int ideal_;
    QPointer<QWidget> view_;
};

// The splitter's handles: one point of hairline between the columns (Qt widens the area that takes the
// pointer beyond the drawn line).
class HairlineHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::paper.resolved());
        painter.fillRect(rect(), StudioPalette::hairline.resolved());
    }
};

class StudioSplitter : public QSplitter {
public:
    explicit StudioSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) { setHandleWidth(1); }

protected:
    QSplitterHandle* createHandle() override { return new HairlineHandle(orientation(), this); }
};

// The mosaic tab: the poster view filling it and the swap banner over its top centre.
class PosterArea : public QWidget {
public:
    explicit PosterArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("posterArea")); }

    void setPoster(QWidget* poster)
    {
        delete poster_;
        poster_ = poster;
        if (poster_) {
            poster_->setParent(this);
            poster_->show();
            poster_->lower();
        }
        place();
    }
    [[nodiscard]] QWidget* poster() const { return poster_; }

    void setBanner(QWidget* banner)
    {
        delete banner_;
        banner_ = banner;
        if (banner_) {
            banner_->setParent(this);
            banner_->show();
            banner_->raise();
        }
        place();
    }
    [[nodiscard]] QWidget* banner() const { return banner_; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        if (poster_)
            poster_->setGeometry(rect());
        if (banner_) {
            const QSize wanted = banner_->sizeHint();
            const int width = std::min(wanted.width(), this->width());
            banner_->setGeometry((this->width() - width) / 2, 0, width, wanted.height());
        }
    }

    QPointer<QWidget> poster_;
    QPointer<QWidget> banner_;
};

QWidget* withDividerBelow(QWidget* view, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    layout->addWidget(new StudioDivider(box));
    return box;
}

}  // namespace

// A place in the content column that makes its view the first time it shows.
class NativeStudioView::Slot : public QWidget {
public:
    Slot(const QString& name, std::function<QWidget*()> make, QWidget* parent)
        : QWidget(parent), make_(std::move(make))
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        hide();
    }

    // Shows the slot, making its view first when it has none yet.
    void present()
    {
        if (!view_)
            replace(make_());
        show();
    }
    // Puts another view in the slot; the one before goes.
    void replace(QWidget* view)
    {
        delete view_;
        view_ = view;
        if (view_)
            layout()->addWidget(view_);
    }
    [[nodiscard]] QWidget* view() const { return view_; }

private:
    std::function<QWidget*()> make_;
    QPointer<QWidget> view_;
};

NativeStudioView::NativeStudioView(StudioSession& session, QWidget* parent)
    : NativeStudioView(session, StudioViews::shared(), parent)
{
}

NativeStudioView::NativeStudioView(StudioSession& session, StudioViews views, QWidget* parent)
    : QWidget(parent),
      session_(&session),
      views_(std::move(views)),
      tips_(!studioPrefFlag(tipsSeenKey)),
      seenStep_(session.step()),
      seenDrawerOpen_(session.drawerOpen()),
      seenRequestedTab_(session.requestedTab())
{
    setObjectName(QStringLiteral("studioWindow"));
    buildColumns();
    buildContent();

    // The sidebar's tab switch and the content column show the same tab.
    auto* sidebar = new StudioSidebar(session, this);
    sidebar->setTab(tab_);
    connect(sidebar, &StudioSidebar::tabChanged, this, &NativeStudioView::setTab);
    connect(this, &NativeStudioView::tabChanged, sidebar, [this, sidebar] { sidebar->setTab(tab_); });
    setSidebar(sidebar);
    setPosterView(new PosterView(session));
    setSwapBanner(new SwapBanner(session));
    setDrawer(new ReplacementDrawer(session));
    setSaveCompositionSheet(
        [](StudioSession& session, StudioSheet& sheet) { return new SaveCompositionSheet(session, sheet); });
    setSavedCompositionsSheet(
        [](StudioSession& session, StudioSheet& sheet) { return new SavedCompositionsSheet(session, sheet); });

    if (views_.dropCurtain)
        views_.dropCurtain(*contentColumn_, session);

    for (const auto changed :
         {&StudioSession::stepChanged, &StudioSession::completionChanged, &StudioSession::printJobChanged,
          &StudioSession::jobChanged, &StudioSession::settingsChanged, &StudioSession::editingWordingChanged,
          &StudioSession::iCloudImportChanged, &StudioSession::designChoiceChanged,
          &StudioSession::requestedTabChanged, &StudioSession::selectedSlotChanged,
          &StudioSession::reviewingIDChanged, &StudioSession::selectionChanged, &StudioSession::manifestChanged})
        connect(&session, changed, this, &NativeStudioView::scheduleSync);

    applyColumns();
    updateContent();
    updateDrawer();
    updateTitle();
    updateSheets();
}

NativeStudioView::~NativeStudioView()
{
    // The toast goes first, while the window is whole: a notice it leaves showing is cleared, as when the
    // notice leaves the screen. Sheets end without resetting their triggers. Nothing the children do as
    // they go afterwards may reach this half-gone view.
    delete toast_;
    // Handed to a main window, the toolbar is that window's child: it goes with the view all the same.
    delete toolbar_.data();
    for (PresentedSheet& presented : sheets_)
        if (presented.sheet) {
            disconnect(presented.sheet, nullptr, this, nullptr);
            delete presented.sheet.data();
        }
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
}

void NativeStudioView::buildColumns()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    sidebarAction_ = new QAction(SystemImage::icon("sidebar.left"), ui::localized("Show Sidebar"), this);
    sidebarAction_->setObjectName(QStringLiteral("sidebarAction"));
    sidebarAction_->setCheckable(true);
    connect(sidebarAction_, &QAction::triggered, this,
            [this](bool checked) { setColumns(checked ? Columns::all : Columns::detailOnly); });
    toolbar_ = new StudioToolbar(*this, *sidebarAction_, {views_.openShow, views_.saveShowPackage}, this);
    stack->addWidget(toolbar_);

    splitter_ = new StudioSplitter(this);
    splitter_->setObjectName(QStringLiteral("studioColumns"));
    splitter_->setChildrenCollapsible(true);
    sidebarColumn_ = new Column(QStringLiteral("sidebarColumn"), sidebarWidths.minimum, sidebarWidths.ideal,
                                sidebarWidths.maximum, splitter_);
    contentColumn_ = new Column(QStringLiteral("contentColumn"), contentMinimumWidth, contentMinimumWidth,
                                QWIDGETSIZE_MAX, splitter_);
    drawerColumn_ = new Column(QStringLiteral("drawerColumn"), drawerWidths.minimum, drawerWidths.ideal,
                               drawerWidths.maximum, splitter_);
    splitter_->addWidget(sidebarColumn_);
    splitter_->addWidget(contentColumn_);
    splitter_->addWidget(drawerColumn_);
    splitter_->setCollapsible(1, false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 0);
    drawerColumn_->hide();
    connect(splitter_, &QSplitter::splitterMoved, this, &NativeStudioView::splitterMoved);
    splitter_->installEventFilter(this);
    // The whole split view takes the studio ink as its tint.
    tintWithInk(*splitter_);
    stack->addWidget(splitter_, 1);
}

void NativeStudioView::buildContent()
{
    StudioSession& session = *session_;
    auto* column = static_cast<QVBoxLayout*>(contentColumn_->layout());

    const auto make = [&session](const StudioViews::SessionView& maker, const QString& name) {
        return [maker, name, &session]() -> QWidget* { return maker ? maker(session) : viewPlaceholder(name); };
    };

    printPanel_ = new Slot(
        QStringLiteral("printPanel"),
        [maker = make(views_.printPanel, ui::localized("Print preparation"))] {
            return withDividerBelow(maker(), nullptr);
        },
        contentColumn_);
    storefront_ = new Slot(QStringLiteral("storefront"), make(views_.storefront, ui::localized("Gift choice")),
                           contentColumn_);
    doneScreen_ = new Slot(QStringLiteral("doneScreen"), [] { return static_cast<QWidget*>(nullptr); }, contentColumn_);
    tipsStrip_ = new Slot(
        QStringLiteral("tips"),
        [this] {
            QPointer<NativeStudioView> view(this);
            QWidget* tips = views_.tips ? views_.tips([view] {
                if (view)
                    view->setTips(false);
            })
                                        : viewPlaceholder(ui::localized("First-time tips"));
            if (!views_.tips)
                tips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            return withDividerBelow(tips, nullptr);
        },
        contentColumn_);
    mosaicTab_ = new Slot(
        QStringLiteral("mosaicTab"), [this] { return posterArea_; }, contentColumn_);
    posterArea_ = new PosterArea(mosaicTab_);
    mosaicTab_->replace(posterArea_);
    collectionTab_ = new Slot(QStringLiteral("collectionTab"),
                              make(views_.collection, ui::localized("Photo collection")), contentColumn_);
    uploadsTab_ = new Slot(QStringLiteral("uploadsTab"), make(views_.uploads, ui::localized("Friends’ photos")),
                           contentColumn_);

    bottom_ = new QWidget(contentColumn_);
    bottom_->setObjectName(QStringLiteral("bottomBar"));
    auto* bottom = new QVBoxLayout(bottom_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(new StudioDivider(bottom_));
    giftBar_ = new GiftBar(bottom_);
    bottom->addWidget(giftBar_);
    connect(giftBar_, &GiftBar::nextPressed, this, &NativeStudioView::chooseGift);

    column->addWidget(printPanel_);
    column->addWidget(storefront_, 1);
    column->addWidget(doneScreen_, 1);
    column->addWidget(tipsStrip_);
    column->addWidget(mosaicTab_, 1);
    column->addWidget(collectionTab_, 1);
    column->addWidget(uploadsTab_, 1);
    column->addWidget(bottom_);

    toast_ = new StatusToast(session, toastLiftOverBar, *contentColumn_);
}

void NativeStudioView::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(this, &NativeStudioView::sync, Qt::QueuedConnection);
}

void NativeStudioView::sync()
{
    syncScheduled_ = false;
    if (!session_)
        return;
    // The step first: leaving the mosaic clears the focus, which the drawer rule then sees at once.
    if (const JourneyStep step = session_->step(); step != seenStep_) {
        seenStep_ = step;
        followStep(step);
    }
    if (const bool open = session_->drawerOpen(); open != seenDrawerOpen_) {
        seenDrawerOpen_ = open;
        followDrawer(open);
    }
    if (const auto& request = session_->requestedTab(); request != seenRequestedTab_) {
        seenRequestedTab_ = request;
        followRequestedTab(request);
    }
    if (waitedForSave_ && !session_->job().busy) {
        waitedForSave_ = false;
        emit waitedForSaveChanged();
    }
    updateContent();
    updateDrawer();
    updateTitle();
    updateSheets();
}

// ---- The view's state ----

QString NativeStudioView::title() const
{
    const JSON texts = Engine::showTexts(session_ ? session_->settings() : JSON::object());
    if (const JSON* name = texts.find("name"))
        if (const auto text = name->asString(); text && !text->empty())
            return QString::fromStdString(*text);
    return appName();
}

void NativeStudioView::setTab(StudioTab tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    updateContent();
    emit tabChanged();
}

void NativeStudioView::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    updateSheets();
    emit savingChanged();
}

void NativeStudioView::setBrowsingSaved(bool browsing)
{
    if (browsing == browsingSaved_)
        return;
    browsingSaved_ = browsing;
    updateSheets();
    emit browsingSavedChanged();
}

void NativeStudioView::setExportingVideo(bool exporting)
{
    if (exporting == exportingVideo_)
        return;
    exportingVideo_ = exporting;
    updateSheets();
    emit exportingVideoChanged();
}

void NativeStudioView::setColumns(Columns columns)
{
    if (columns == columns_) {
        applyColumns();  // the action's check mark follows even when nothing changes
        return;
    }
    columns_ = columns;
    applyColumns();
    emit columnsChanged();
}

void NativeStudioView::setTips(bool shown)
{
    if (shown == tips_)
        return;
    tips_ = shown;
    if (!shown)
        setStudioPref(tipsSeenKey, QStringLiteral("1"));
    updateContent();
    emit tipsChanged();
}

void NativeStudioView::chooseGift()
{
    if (!session_)
        return;
    if (session_->job().busy) {
        if (!waitedForSave_) {
            waitedForSave_ = true;
            emit waitedForSaveChanged();
        }
        updateContent();
        // The reason the gift bar now shows beside the button.
        postAccessibilityAnnouncement(giftBar_->reason().text());
        return;
    }
    session_->setStep(JourneyStep::choose);
}

// ---- Places of the studio's own views ----

void NativeStudioView::setSidebar(QWidget* sidebar)
{
    static_cast<Column*>(sidebarColumn_)->setView(sidebar ? sidebar : viewPlaceholder(ui::localized("Settings")));
}

void NativeStudioView::setPosterView(QWidget* poster)
{
    static_cast<PosterArea*>(posterArea_)->setPoster(poster ? poster : viewPlaceholder(ui::localized("The poster")));
}

void NativeStudioView::setSwapBanner(QWidget* banner) { static_cast<PosterArea*>(posterArea_)->setBanner(banner); }

void NativeStudioView::setDrawer(QWidget* drawer)
{
    static_cast<Column*>(drawerColumn_)->setView(drawer ? drawer : viewPlaceholder(ui::localized("Photo details")));
}

void NativeStudioView::setSaveCompositionSheet(StudioViews::SheetView view) { saveCompositionSheet_ = std::move(view); }

void NativeStudioView::setSavedCompositionsSheet(StudioViews::SheetView view)
{
    savedCompositionsSheet_ = std::move(view);
}

StudioSheet* NativeStudioView::sheet(Sheet which) const { return sheets_[static_cast<std::size_t>(which)].sheet; }

// ---- The rules ----

void NativeStudioView::followStep(JourneyStep step)
{
    if (!isMosaic(step)) {
        // The content column alone carries the storefront or the done screen.
        session_->clearSelection();
        setColumns(Columns::detailOnly);
        return;
    }
    // Showing the sidebar again must not leave the window wider than it was.
    QWidget* top = window();
    const std::optional<int> earlier = top->isVisible() ? std::optional(top->width()) : std::nullopt;
    setColumns(Columns::all);
    if (earlier) {
        std::erase_if(widthCorrections_, [](const WidthCorrection& correction) { return *correction.spent; });
        WidthCorrection correction;
        correction.call = timers(widthCorrectionDelay, [window = QPointer<QWidget>(top), width = *earlier,
                                                       spent = correction.spent] {
            *spent = true;
            if (window && width + 1 < window->width())
                window->resize(width, window->height());
        });
        widthCorrections_.push_back(std::move(correction));
    }
}

void NativeStudioView::followDrawer(bool open)
{
    if (open) {
        if (width_ < foldWidth && columns_ != Columns::detailOnly) {
            foldedForDrawer_ = true;
            setColumns(Columns::detailOnly);
        }
        return;
    }
    if (foldedForDrawer_) {
        foldedForDrawer_ = false;
        // Past the mosaic the storefront and the done screen keep the window to themselves.
        if (isMosaic(session_->step()))
            setColumns(Columns::all);
    }
}

void NativeStudioView::followRequestedTab(const std::optional<QString>& request)
{
    if (request) {
        if (*request == QLatin1String("mosaic"))
            setTab(StudioTab::mosaic);
        else if (*request == QLatin1String("collection"))
            setTab(StudioTab::collection);
        else if (*request == QLatin1String("uploads"))
            setTab(StudioTab::uploads);
    }
    session_->setRequestedTab(std::nullopt);
}

void NativeStudioView::applyColumns()
{
    const bool shown = columns_ == Columns::all;
    const bool changed = sidebarColumn_->isHidden() == shown;
    sidebarColumn_->setVisible(shown);
    sidebarAction_->setChecked(shown);
    sidebarAction_->setToolTip(shown ? ui::localized("Hide Sidebar") : ui::localized("Show Sidebar"));
    if (changed && shown)
        restoreWidth(0, sidebarWidths);
}

void NativeStudioView::splitterMoved()
{
    const QList<int> sizes = splitter_->sizes();
    // Collapsing a column with its handle: the user hid the sidebar, or ended the drawer from outside.
    if (!sidebarColumn_->isHidden() && sizes.at(0) == 0)
        setColumns(Columns::detailOnly);
    if (!drawerColumn_->isHidden() && sizes.at(2) == 0 && session_)
        session_->clearSelection();
}

void NativeStudioView::restoreWidth(int index, const ColumnWidths& widths)
{
    if (splitter_->width() <= 0)
        return;  // the first layout gives each column its ideal width
    QList<int> sizes = splitter_->sizes();
    if (sizes.at(index) >= widths.minimum)
        return;
    const int wanted = widths.ideal;
    sizes[1] = std::max(contentMinimumWidth, sizes.at(1) - (wanted - sizes.at(index)));
    sizes[index] = wanted;
    splitter_->setSizes(sizes);
}

// ---- What shows ----

void NativeStudioView::updateContent()
{
    if (!session_)
        return;
    const JourneyStep step = session_->step();
    const bool giftChoice = showsGiftChoice(step);

    const bool printPanel = session_->printJob().has_value() && step != JourneyStep::choose;
    const auto& completion = session_->completion();
    const bool done = step == JourneyStep::order && completion.has_value();
    const bool storefront = giftChoice && !done;

    if (printPanel)
        printPanel_->present();
    else
        printPanel_->hide();
    if (storefront)
        storefront_->present();
    else
        storefront_->hide();
    if (done) {
        // The done screen shows the completion it was made with; another completion makes it again.
        if (doneFor_ != completion || !doneScreen_->view()) {
            doneFor_ = completion;
            doneScreen_->replace(views_.doneScreen ? views_.doneScreen(*session_, *completion)
                                                   : viewPlaceholder(ui::localized("Order complete")));
        }
        doneScreen_->present();
    } else {
        doneScreen_->hide();
    }

    const bool tuning = !giftChoice;
    if (tuning && tips_ && tab_ == StudioTab::mosaic)
        tipsStrip_->present();
    else
        tipsStrip_->hide();
    const std::array<std::pair<Slot*, StudioTab>, 3> tabs{
        {{mosaicTab_, StudioTab::mosaic}, {collectionTab_, StudioTab::collection}, {uploadsTab_, StudioTab::uploads}}};
    for (const auto& [slot, tab] : tabs)
        if (tuning && tab == tab_)
            slot->present();
        else
            slot->hide();
    bottom_->setVisible(tuning);
    giftBar_->setWaiting(waitedForSave_ && session_->job().busy);

    toast_->setLift(giftChoice ? toastLiftAlone : toastLiftOverBar);
}

void NativeStudioView::updateDrawer()
{
    if (!session_)
        return;
    const bool open = session_->drawerOpen();
    const bool changed = drawerColumn_->isHidden() == open;
    drawerColumn_->setVisible(open);
    if (changed && open)
        restoreWidth(2, drawerWidths);
}

void NativeStudioView::updateTitle()
{
    const QString text = title();
    setWindowTitle(text);
    if (QWidget* top = window(); top != this)
        top->setWindowTitle(text);
}

void NativeStudioView::updateSheets()
{
    if (!session_)
        return;
    StudioSession& session = *session_;
    const QPointer<NativeStudioView> view(this);
    const QPointer<StudioSession> watched(&session);
    // A sheet's view from its maker; none when the maker is empty (a placeholder stands in).
    using Make = std::function<QWidget*(StudioSheet&)>;
    const auto with = [&session](const StudioViews::SheetView& maker) -> Make {
        if (!maker)
            return {};
        return [maker, &session](StudioSheet& sheet) { return maker(session, sheet); };
    };

    present(Sheet::saveComposition, saving_, {}, true, ui::localized("Save Composition"), with(saveCompositionSheet_),
            [view] {
                if (view)
                    view->setSaving(false);
            });
    present(Sheet::savedCompositions, browsingSaved_, {}, true, ui::localized("Saved Compositions"),
            with(savedCompositionsSheet_), [view] {
                if (view)
                    view->setBrowsingSaved(false);
            });
    present(Sheet::wording, session.editingWording(), {}, true, ui::localized("Wording"), with(views_.wordingSheet),
            [watched] {
                if (watched)
                    watched->setEditingWording(false);
            });

    const auto& request = session.iCloudImport();
    Make iCloud;
    if (views_.iCloudImportSheet && request)
        iCloud = [maker = views_.iCloudImportSheet, &session, text = request->text](StudioSheet& sheet) {
            return maker(session, text, sheet);
        };
    present(Sheet::iCloudImport, request.has_value(), request ? request->id.toString() : QString(), true,
            ui::localized("iCloud shared album"), iCloud, [watched] {
                if (watched)
                    watched->setICloudImport(std::nullopt);
            });

    // The video export runs until its own controls end it.
    present(Sheet::videoExport, exportingVideo_, {}, false, ui::localized("Export the Show as a Video"),
            with(views_.videoExportSheet), [view] {
                if (view)
                    view->setExportingVideo(false);
            });

    const std::shared_ptr<DesignChoice>& choice = session.designChoice();
    Make ideas;
    if (views_.designIdeasSheet && choice)
        ideas = [maker = views_.designIdeasSheet, &session, choice](StudioSheet& sheet) {
            return maker(session, choice, sheet);
        };
    present(Sheet::designIdeas, choice != nullptr, QString::number(reinterpret_cast<quintptr>(choice.get())), true,
            ui::localized("Design ideas"), ideas, [watched] {
                if (watched)
                    watched->setDesignChoice(nullptr);
            });
}

void NativeStudioView::present(Sheet which, bool wanted, const QString& key, bool dismissible, const QString& name,
                               const std::function<QWidget*(StudioSheet&)>& make, const std::function<void()>& reset)
{
    PresentedSheet& presented = sheets_[static_cast<std::size_t>(which)];
    // A sheet whose request went, or was replaced by another, closes without resetting anything.
    if (presented.sheet && (!wanted || presented.key != key)) {
        presented.quietly = true;
        presented.sheet->finish();
    }
    if (!wanted || presented.sheet)
        return;

    auto* sheet = new StudioSheet(*this, dismissible);
    sheet->setObjectName(QStringLiteral("sheet%1").arg(static_cast<int>(which)));
    if (make) {
        sheet->setContent(make(*sheet));
    } else {
        // A placeholder sheet ends with a button of its own, as the video export has no other way out.
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(viewPlaceholder(name), 1);
        auto* close = new QPushButton(ui::localized("Close"), box);
        close->setObjectName(QStringLiteral("closeSheet"));
        close->setDefault(true);
        layout->addWidget(close, 0, Qt::AlignRight);
        connect(close, &QPushButton::clicked, sheet, &StudioSheet::finish);
        box->setMinimumSize(480, 320);
        sheet->setContent(box);
    }
    presented = PresentedSheet{sheet, key, false};
    connect(sheet, &QDialog::finished, this, [this, which, sheet, reset] {
        PresentedSheet& current = sheets_[static_cast<std::size_t>(which)];
        const bool ours = current.sheet == sheet;
        const bool quietly = ours && current.quietly;
        if (ours)
            current = PresentedSheet{};
        sheet->deleteLater();
        // Closed by the user or its own controls: the trigger goes back, as a binding would.
        if (ours && !quietly)
            reset();
    });
    sheet->open();
}

// ---- Events ----

void NativeStudioView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !session_)
        return;
    // In a main window the toolbar takes the window's top edge; it shows and hides with the view.
    if (auto* main = qobject_cast<QMainWindow*>(window()); main && toolbar_) {
        if (toolbar_->parentWidget() != main)
            main->addToolBar(Qt::TopToolBarArea, toolbar_);
        toolbar_->show();
    }
    // A window that comes on screen past the mosaic starts without the sidebar.
    if (!isMosaic(session_->step()))
        setColumns(Columns::detailOnly);
    updateTitle();
    // Each time the window comes on screen the orders are followed, and paid ones get their print
    // file. The refresh is the session's: the view only starts it and, gone, simply stops waiting.
    session_->refreshPrintOrders();
}

void NativeStudioView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A toolbar handed to the main window hides with the view, when another screen takes its place.
    if (!event->spontaneous() && toolbar_ && toolbar_->parentWidget() != this)
        toolbar_->hide();
}

bool NativeStudioView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splitter_ && event->type() == QEvent::Resize) {
        const bool first = width_ <= 0;
        width_ = static_cast<QResizeEvent*>(event)->size().width();
        if (first && width_ > 0) {
            // The first layout: the side columns at their ideal widths, the content taking the rest.
            QList<int> sizes{sidebarColumn_->isHidden() ? 0 : sidebarWidths.ideal, 0,
                             drawerColumn_->isHidden() ? 0 : drawerWidths.ideal};
            sizes[1] = std::max(contentMinimumWidth, static_cast<int>(width_) - sizes.at(0) - sizes.at(2));
            splitter_->setSizes(sizes);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace rirazovar
