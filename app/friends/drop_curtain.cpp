#include "app/friends/drop_curtain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/friends/icloud_link_text.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_card.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/sidebar_glyph.h"

namespace rirazovar {

namespace {

constexpr double cardRadius = 14;
constexpr int cardPadding = 28;
constexpr AdaptiveColour wash = StudioPalette::coral.withOpacity(0.12);

// The overlay: the accent's wash over the whole area and the card in its middle. It never takes the
// pointer, so drags and drops reach the area under it.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget& area) : QWidget(&area)
    {
        setObjectName(QStringLiteral("dropOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnAppearance(this);

        auto* card = new StudioCard(cardRadius, this);
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        stack->setSpacing(8);
        stack->addWidget(new SidebarGlyph("photo.stack", 40, StudioPalette::primaryLabel, QSize(48, 44), card), 0,
                         Qt::AlignHCenter);
        QFont titleFont = PlatformText::title3();
        titleFont.setWeight(QFont::DemiBold);
        QLabel* title = plainLabel(ui::localized("Drop photos and videos from friends"), titleFont, card);
        keepTextColour(*title, StudioPalette::primaryLabel);
        QLabel* detail = plainLabel(ui::localized("Photos wait for review. Your mosaic stays unchanged."),
                                    PlatformText::body(), card);
        keepTextColour(*detail, StudioPalette::secondaryInk);
        for (QLabel* label : {title, detail}) {
            label->setWordWrap(false);
            label->setAlignment(Qt::AlignHCenter);
            stack->addWidget(label, 0, Qt::AlignHCenter);
        }

        auto* centre = new QVBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addStretch(1);
        centre->addWidget(card, 0, Qt::AlignHCenter);
        centre->addStretch(1);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), wash.resolved());
    }
};

}  // namespace

std::vector<DropCurtain::Item> DropCurtain::items(const QMimeData& data)
{
    std::vector<Item> found;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                // An address that names no file ("file:") carries nothing.
                if (const QString path = url.toLocalFile(); !path.isEmpty())
                    found.push_back(Item{std::filesystem::path(path.toStdString()), {}});
            } else {
                found.push_back(Item{std::nullopt, url.toString()});
            }
        }
        return found;
    }
    if (data.hasText())
        found.push_back(Item{std::nullopt, data.text()});
    return found;
}

DropCurtain::DropCurtain(StudioSession& session, QWidget& area)
    : QObject(&area), session_(&session), area_(area), overlay_(new DropOverlay(area))
{
    setObjectName(QStringLiteral("dropCurtain"));
    area_.setAcceptDrops(true);
    area_.installEventFilter(this);
}

void DropCurtain::setTargeted(bool targeted)
{
    if (targeted == targeted_)
        return;
    targeted_ = targeted;
    if (targeted_) {
        overlay_->setGeometry(area_.rect());
        overlay_->raise();
        overlay_->show();
    } else {
        overlay_->hide();
    }
}

bool DropCurtain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &area_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize: overlay_->setGeometry(area_.rect()); break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QMimeData* data = drag->mimeData();
        if (data == nullptr || (!data->hasUrls() && !data->hasText())) {
            drag->ignore();
            return true;
        }
        // Always a copy: the files stay where they are.
        if (drag->possibleActions().testFlag(Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->acceptProposedAction();
        }
        setTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(false);
        const QMimeData* data = drop->mimeData();
        if (data != nullptr && acceptDrop(items(*data))) {
            if (drop->possibleActions().testFlag(Qt::CopyAction)) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->acceptProposedAction();
            }
        } else {
            drop->ignore();
        }
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool DropCurtain::acceptDrop(std::vector<Item> items)
{
    if (!session_)
        return false;
    if (!session_->canEdit()) {
        session_->setNotice(
            StudioSession::Notice{ui::localized("Wait for the current operation, then add your photos."), true});
        session_->setNoticeUndoable(false);
        return false;
    }
    QMetaObject::invokeMethod(this, [this, items = std::move(items)] { receiveDrop(items); }, Qt::QueuedConnection);
    return true;
}

void DropCurtain::receiveDrop(const std::vector<Item>& items)
{
    if (!session_)
        return;
    std::vector<std::filesystem::path> files;
    for (const Item& item : items) {
        if (item.file) {
            files.push_back(*item.file);
            continue;
        }
        if (ICloudLinkText::holdsLink(item.text)) {
            // The whole text: the sheet finds the link in it again.
            session_->setICloudImport(ICloudImportRequest{.text = item.text});
            return;
        }
    }
    if (files.empty()) {
        session_->setNotice(
            StudioSession::Notice{ui::localized("Drop photos, videos, a folder, a .zip or an iCloud link."), true});
        session_->setNoticeUndoable(false);
        return;
    }
    importFiles(*session_, files);
}

}  // namespace rirazovar
