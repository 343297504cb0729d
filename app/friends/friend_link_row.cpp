#include "app/friends/friend_link_row.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <unicode/datefmt.h>

#include "app/base/localized.h"
#include "app/base/mail_handoff.h"
#include "app/base/qt_text.h"
#include "app/friends/friend_links_model.h"
#include "app/friends/qr_image.h"
#include "app/look/middle_elided_label.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"

namespace rirazovar {

namespace {

// The QR code of the address, its modules kept sharp at any scale, inside rounded corners.
class QRCodeView : public QWidget {
public:
    QRCodeView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image))
    {
        setObjectName(QStringLiteral("qrCode"));
        setFixedSize(FriendLinkRow::qrSide, FriendLinkRow::qrSide);
        setAccessibleName(ui::localized("QR code of the link"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Nearest neighbour: every module stays a square of one colour.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), FriendLinkRow::qrCornerRadius, FriendLinkRow::qrCornerRadius);
        painter.setClipPath(corners);
        painter.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
};

QPushButton* smallButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // The small control size: its label at 11 points.
    button->setFont(PlatformText::sized(QApplication::font(), 11));
    return button;
}

}  // namespace

FriendLinkRow::FriendLinkRow(FriendLinksModel& model, FriendLink link, TimerSource timers, QWidget* parent)
    : QWidget(parent), model_(&model), link_(std::move(link)), timers_(std::move(timers))
{
    setObjectName(QStringLiteral("friendLinkRow"));
    if (const auto url = link_.shareURL())
        shareAddress_ = QString::fromStdString(url->text());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(14);
    row->setAlignment(Qt::AlignTop);
    if (shareAddress_) {
        if (auto image = qrImage(*shareAddress_)) {
            qr_ = new QRCodeView(std::move(*image), this);
            row->addWidget(qr_, 0, Qt::AlignTop);
        }
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    QFont titleFont = PlatformText::body();
    titleFont.setWeight(QFont::Medium);
    title_ = plainLabel(qtext(link_.title), titleFont, this);
    title_->setObjectName(QStringLiteral("linkTitle"));
    column->addWidget(title_);
    if (shareAddress_) {
        address_ = new MiddleElidedLabel(*shareAddress_, this);
        address_->setObjectName(QStringLiteral("linkAddress"));
        address_->setFont(PlatformText::sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 11));
        keepTextColour(*address_, StudioPalette::secondaryInk);
        column->addWidget(address_);
    }
    status_ = plainLabel(QString(), PlatformText::callout(), this);
    status_->setObjectName(QStringLiteral("linkStatus"));
    keepTextColour(*status_, StudioPalette::secondaryInk);
    column->addWidget(status_);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    copy_ = smallButton(ui::localized("Copy link"), "copyLink", this);
    controls->addWidget(copy_);
    if (shareAddress_) {
        share_ = smallButton(ui::localized("Share…"), "shareLink", this);
        share_->setIcon(SystemImage::icon("square.and.arrow.up"));
        controls->addWidget(share_);
    }
    check_ = smallButton(ui::localized("Check now"), "checkNow", this);
    controls->addWidget(check_);
    close_ = smallButton(ui::localized("Close link"), "closeLink", this);
    controls->addWidget(close_);
    controls->addStretch(1);
    column->addLayout(controls);
    // Beside a taller QR code the lines stay together at the top.
    column->addStretch(1);
    row->addLayout(column, 1);

    connect(copy_, &QPushButton::clicked, this, &FriendLinkRow::copyAddress);
    if (share_)
        connect(share_, &QPushButton::clicked, this, &FriendLinkRow::shareAddress);
    connect(check_, &QPushButton::clicked, this, [this] {
        if (model_)
            static_cast<void>(model_->fetch());
    });
    connect(close_, &QPushButton::clicked, this, [this] {
        if (model_)
            static_cast<void>(model_->close(link_));
    });
    connect(&model, &FriendLinksModel::statusChanged, this, &FriendLinkRow::refresh);
    connect(&model, &FriendLinksModel::busyChanged, this, &FriendLinkRow::refresh);
    refresh();
}

QString FriendLinkRow::expiryText(const FriendLink& link)
{
    const auto expiry = link.expiryDate();
    if (!expiry)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // The user's locale is ICU's default one; the day is the one in the user's time zone.
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (format == nullptr)
        return {};
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(expiry->time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(milliseconds), text, status);
    return U_SUCCESS(status) ? qtextOfIcu(text) : QString();
}

QString FriendLinkRow::statusText(const FriendLink& link, const FriendLinksModel& model)
{
    const QString date = expiryText(link);
    const auto found = model.status().find(link.dropID);
    if (found == model.status().end())
        return ui::localized("Open until %@ · not checked yet", {date});
    const FriendLinksModel::Status& status = found->second;
    if (!status.open)
        return ui::localized("Closed");
    const QString photos = ui::localizedCount("%lld photos", static_cast<double>(status.photos), {QString::number(status.photos)});
    const QString videos = ui::localizedCount("%lld videos", static_cast<double>(status.videos), {QString::number(status.videos)});
    return ui::localized("%@ and %@ received · open until %@", {photos, videos, date});
}

void FriendLinkRow::refresh()
{
    if (!model_)
        return;
    status_->setText(statusText(link_, *model_));
    check_->setEnabled(!model_->busy());
    close_->setEnabled(!model_->busy());
}

void FriendLinkRow::setCopied(bool copied)
{
    copied_ = copied;
    copy_->setText(copied ? ui::localized("Copied") : ui::localized("Copy link"));
}

void FriendLinkRow::copyAddress()
{
    if (!shareAddress_)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*shareAddress_);
    setCopied(true);
    copyEnds_.push_back(timers_(copiedFor, [this] { setCopied(false); }));
}

void FriendLinkRow::shareAddress()
{
    if (!shareAddress_)
        return;
    // The desktop has no share control: the mail program gets a new message with the address. Without
    // one nothing opens, as a share menu without services offers nothing.
    if (const MailHandOff& handOff = mailHandOff())
        static_cast<void>(handOff(MailDraft{{}, {}, *shareAddress_, {}}));
}

}  // namespace rirazovar
