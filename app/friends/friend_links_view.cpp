#include "app/friends/friend_links_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/base/localized.h"
#include "app/friends/friend_link_create_sheet.h"
#include "app/friends/friend_link_row.h"
#include "app/friends/friend_links_model.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

FriendLinksView::FriendLinksView(StudioSession& session, FriendLinksModel& model, TimerSource timers, QWidget* parent)
    : StudioCard(cornerRadius, parent), session_(&session), model_(&model), timers_(std::move(timers))
{
    setObjectName(QStringLiteral("friendLinksView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    heading_ = new StudioLabel(
        StyledText{{ui::localized("Make it together"), StudioFont::fraunces(15, 600, false), StudioPalette::headlineInk}},
        this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setHeading(true);
    texts->addWidget(heading_);
    auto* explanation = plainLabel(ui::localized("Friends, family or colleagues add photos through a private link, "
                                                 "encrypted all the way to your computer."),
                                   PlatformText::callout(), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    keepTextColour(*explanation, StudioPalette::secondaryInk);
    texts->addWidget(explanation);
    // Why the button waits in a build that has no drops service to make links with.
    serviceNote_ = plainLabel(
        ui::localized("This build of Rirazovar has no upload service, so it can’t make upload links."),
        PlatformText::callout(), this);
    serviceNote_->setObjectName(QStringLiteral("noUploadService"));
    keepTextColour(*serviceNote_, StudioPalette::secondaryInk);
    texts->addWidget(serviceNote_);
    header->addLayout(texts, 1);
    share_ = new QPushButton(SystemImage::icon("link"), ui::localized("Share an upload link…"), this);
    share_->setObjectName(QStringLiteral("shareUploadLink"));
    header->addWidget(share_, 0, Qt::AlignTop);
    stack->addLayout(header);

    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(spacing);
    stack->addLayout(rowsColumn_);

    error_ = plainLabel(QString(), PlatformText::callout(), this);
    error_->setObjectName(QStringLiteral("linksError"));
    keepTextColour(*error_, StudioPalette::red);
    stack->addWidget(error_);

    connect(share_, &QPushButton::clicked, this, [this] { setCreating(true); });
    connect(&model, &FriendLinksModel::linksChanged, this, &FriendLinksView::followLinks);
    connect(&model, &FriendLinksModel::busyChanged, this, &FriendLinksView::followState);
    connect(&model, &FriendLinksModel::errorChanged, this, &FriendLinksView::followState);
    connect(&model, &FriendLinksModel::wantsCreateChanged, this, [this] {
        if (isVisible())
            answerRequest();
    });
    followLinks();
}

QWidget* FriendLinksView::forSession(StudioSession& session)
{
    FriendLinksModel* model = FriendLinksModel::of(session);
    return model != nullptr ? new FriendLinksView(session, *model) : nullptr;
}

FriendLinkCreateSheet* FriendLinksView::sheetContent() const
{
    return sheet_ ? qobject_cast<FriendLinkCreateSheet*>(sheet_->content()) : nullptr;
}

void FriendLinksView::followLinks()
{
    if (!model_)
        return;
    // Rows are kept by drop id, so that a row keeps its state while its link stays.
    std::map<std::string, FriendLinkRow*> kept;
    for (FriendLinkRow* row : rows_)
        kept.emplace(row->link().dropID, row);
    std::vector<FriendLinkRow*> rows;
    for (const FriendLink& link : model_->links()) {
        FriendLinkRow* row = nullptr;
        if (const auto found = kept.find(link.dropID); found != kept.end()) {
            row = found->second;
            kept.erase(found);
        } else {
            row = new FriendLinkRow(*model_, link, timers_, this);
        }
        rows.push_back(row);
    }
    for (const auto& [dropID, row] : kept)
        delete row;
    rows_ = std::move(rows);
    for (FriendLinkRow* row : rows_)
        rowsColumn_->removeWidget(row);
    for (FriendLinkRow* row : rows_)
        rowsColumn_->addWidget(row);
    followState();
}

void FriendLinksView::followState()
{
    if (!model_)
        return;
    const bool offered = model_->links().size() < mostLinks;
    const bool service = Purchases::apiBase().has_value();
    share_->setVisible(offered);
    share_->setEnabled(!model_->busy() && service);
    share_->setToolTip(service ? QString() : serviceNote_->text());
    serviceNote_->setVisible(offered && !service);
    error_->setText(model_->error().value_or(QString()));
    error_->setVisible(model_->error().has_value());
}

void FriendLinksView::setDays(std::int64_t days) { days_ = days; }

void FriendLinksView::setCreating(bool creating)
{
    if (creating == this->creating())
        return;
    if (!creating) {
        sheet_->finish();
        return;
    }
    auto* sheet = new StudioSheet(*window(), true);
    sheet->setObjectName(QStringLiteral("friendLinkSheet"));
    // Made inside the sheet's dialog, so that its default button is the dialog's.
    auto* content = new FriendLinkCreateSheet(session_ ? session_->displayName() : QString(), days_, sheet);
    sheet->setContent(content);
    connect(content, &FriendLinkCreateSheet::daysChosen, this, &FriendLinksView::setDays);
    connect(content, &FriendLinkCreateSheet::cancelled, sheet, &StudioSheet::finish);
    connect(content, &FriendLinkCreateSheet::made, this, &FriendLinksView::makeLink);
    // However the sheet ends (its buttons, Escape, the window), the card is no longer creating.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (sheet_ == sheet)
            sheet_ = nullptr;
        sheet->deleteLater();
    });
    sheet_ = sheet;
    sheet->open();
}

void FriendLinksView::makeLink()
{
    setCreating(false);
    if (!session_ || !model_)
        return;
    // The outcome shows in the model: a new row at the top, or the error line.
    static_cast<void>(model_->create(days_, ui::localized("Photos for %@", {session_->displayName()})));
}

void FriendLinksView::answerRequest()
{
    if (!model_ || !model_->wantsCreate())
        return;
    model_->setWantsCreate(false);
    setCreating(true);
}

void FriendLinksView::fitHeight()
{
    const int height = layout()->totalHeightForWidth(width());
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

void FriendLinksView::resizeEvent(QResizeEvent* event)
{
    StudioCard::resizeEvent(event);
    fitHeight();
}

bool FriendLinksView::event(QEvent* event)
{
    const bool handled = StudioCard::event(event);
    // The content changed (a row came or went, a text wrapped anew) and the layout has taken it in.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void FriendLinksView::showEvent(QShowEvent* event)
{
    StudioCard::showEvent(event);
    if (!event->spontaneous())
        answerRequest();
}

}  // namespace rirazovar
