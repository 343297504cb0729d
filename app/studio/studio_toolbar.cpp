#include "app/studio/studio_toolbar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

#include "app/base/localized.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/native_studio_view.h"

namespace rirazovar {

StudioToolbar::StudioToolbar(NativeStudioView& view, QAction& sidebar, ShowCommands shows, QWidget* parent)
    : QToolBar(parent), view_(&view), session_(&view.session()), shows_(std::move(shows))
{
    setObjectName(QStringLiteral("studioToolbar"));
    setMovable(false);
    setFloatable(false);
    // The toolbar is the window's; the main window's menu of bars must not offer to hide it.
    toggleViewAction()->setVisible(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    addAction(&sidebar);

    // Leading, past the mosaic only.
    back_ = addItem("chevron.backward", ui::localized("Back to the mosaic"), QString(), Qt::ToolButtonTextBesideIcon);
    back_->setObjectName(QStringLiteral("backToMosaic"));
    connect(back_, &QAction::triggered, this, [this] {
        if (session_)
            session_->setStep(JourneyStep::mosaic);
    });

    // The trailing group.
    auto* space = new QWidget(this);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(space);

    play_ = addItem("play.rectangle", ui::localized("Play on this computer"),
                    ui::localized("The show of this mosaic, on this computer"), Qt::ToolButtonTextBesideIcon);
    play_->setObjectName(QStringLiteral("playShow"));
    connect(play_, &QAction::triggered, this, [this] {
        // The project's show window (the application fills StudioViews::openShow with ShowWindow::open).
        if (session_ && shows_.openShow)
            shows_.openShow(session_->project());
    });

    designIdeas_ = addItem("square.grid.3x2", ui::localized("Design ideas"),
                           ui::localized("Six designs made from this poster"), Qt::ToolButtonTextBesideIcon);
    designIdeas_->setObjectName(QStringLiteral("designIdeas"));
    connect(designIdeas_, &QAction::triggered, this, [this] {
        if (session_)
            session_->openDesignChoice();
    });

    moreMenu_ = new QMenu(this);
    moreMenu_->setObjectName(QStringLiteral("moreMenu"));
    saveComposition_ = moreMenu_->addAction(ui::localized("Save Composition…"));
    saveComposition_->setObjectName(QStringLiteral("saveComposition"));
    saveComposition_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    savedCompositions_ = moreMenu_->addAction(ui::localized("Saved Compositions…"));
    savedCompositions_->setObjectName(QStringLiteral("savedCompositions"));
    moreMenu_->addSeparator();
    exportVideo_ = moreMenu_->addAction(ui::localized("Export the Show as a Video…"));
    exportVideo_->setObjectName(QStringLiteral("exportVideo"));
    exportPackage_ = moreMenu_->addAction(ui::localized("Export for the Ruvu Verero…"));
    exportPackage_->setObjectName(QStringLiteral("exportPackage"));
    moreMenu_->addSeparator();
    savePreviewImage_ = moreMenu_->addAction(ui::localized("Save Preview Image…"));
    savePreviewImage_->setObjectName(QStringLiteral("savePreviewImage"));

    more_ = moreMenu_->menuAction();
    more_->setObjectName(QStringLiteral("more"));
    more_->setIcon(SystemImage::icon("ellipsis.circle"));
    more_->setText(ui::localized("More"));
    more_->setToolTip(ui::localized("Compositions, the show as a video or a package, the preview image"));
    addAction(more_);
    if (QToolButton* button = this->button(*more_))
        button->setPopupMode(QToolButton::InstantPopup);

    undo_ = addItem("arrow.uturn.backward", ui::localized("Undo"),
                    ui::localized("Return to the previous version of the mosaic"), Qt::ToolButtonIconOnly);
    undo_->setObjectName(QStringLiteral("undo"));
    connect(undo_, &QAction::triggered, this, [this] {
        if (session_)
            session_->run(QStringLiteral("undo"), JSON::object());
    });

    connect(saveComposition_, &QAction::triggered, this, [this] {
        if (view_)
            view_->setSaving(true);
    });
    connect(savedCompositions_, &QAction::triggered, this, [this] {
        if (view_)
            view_->setBrowsingSaved(true);
    });
    connect(exportVideo_, &QAction::triggered, this, [this] {
        if (view_)
            view_->setExportingVideo(true);
    });
    connect(exportPackage_, &QAction::triggered, this, [this] {
        // Filled at launch with saveShowPackage(session).
        if (session_ && shows_.saveShowPackage)
            shows_.saveShowPackage(*session_);
    });
    connect(savePreviewImage_, &QAction::triggered, this, &StudioToolbar::savePreview);

    StudioSession& session = view.session();
    for (const auto changed : {&StudioSession::stepChanged, &StudioSession::jobChanged, &StudioSession::printJobChanged,
                               &StudioSession::layoutChanged})
        connect(&session, changed, this, &StudioToolbar::refresh);
    connect(&view, &NativeStudioView::columnsChanged, this, &StudioToolbar::refresh);
    refresh();
}

QAction* StudioToolbar::addItem(const char* image, const QString& title, const QString& help,
                                Qt::ToolButtonStyle style)
{
    QAction* item = addAction(SystemImage::icon(image), title);
    if (!help.isEmpty())
        item->setToolTip(help);
    if (QToolButton* button = this->button(*item))
        button->setToolButtonStyle(style);
    return item;
}

QToolButton* StudioToolbar::button(QAction& item) const { return qobject_cast<QToolButton*>(widgetForAction(&item)); }

void StudioToolbar::refresh()
{
    if (!session_ || !view_)
        return;
    const StudioSession& session = *session_;
    const bool mosaic = session.step() == JourneyStep::mosaic;
    const bool busy = session.job().busy;
    const bool canEdit = session.canEdit();

    // Past the mosaic only the way back and the show remain.
    back_->setVisible(!mosaic);
    play_->setVisible(static_cast<bool>(shows_.openShow));
    // In place of the sidebar's button while the sidebar is hidden (by the user or for the drawer).
    designIdeas_->setVisible(mosaic && view_->columns() == NativeStudioView::Columns::detailOnly);
    designIdeas_->setEnabled(!busy);
    more_->setVisible(mosaic);
    undo_->setVisible(mosaic);
    // Disabled rather than refused when the layout has no earlier version.
    undo_->setEnabled(session.hasParentLayout() && !busy);

    saveComposition_->setEnabled(!busy);
    exportVideo_->setEnabled(canEdit);
    exportPackage_->setVisible(static_cast<bool>(shows_.saveShowPackage));
    exportPackage_->setEnabled(canEdit);
}

void StudioToolbar::savePreview()
{
    if (!session_)
        return;
    StudioSession& session = *session_;
    const JSON* preview = session.layout().find("preview");
    // Only a project path under output/ or data/ names a file; anything else is "not ready".
    const auto file = preview != nullptr ? session.localURL(*preview) : std::nullopt;
    session.download(file, session.posterSlug() + QStringLiteral("-preview.jpg"));
}

}  // namespace rirazovar
