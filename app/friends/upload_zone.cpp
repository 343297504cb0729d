#include "app/friends/upload_zone.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/friends/icloud_link_text.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/sidebar_glyph.h"

namespace rirazovar {

const std::vector<UploadZone::AllowedType>& UploadZone::allowedTypes()
{
    static const std::vector<AllowedType> types{
        {"JPEG image", {"jpg", "jpeg", "jpe"}},
        {"PNG image", {"png"}},
        {"HEIC image", {"heic"}},
        {"HEIF image", {"heif"}},
        {"TIFF image", {"tif", "tiff"}},
        {"WebP image", {"webp"}},
        {"MPEG-4 movie", {"mp4", "mpg4"}},
        {"QuickTime movie", {"mov", "qt"}},
        {"protected MPEG-4 video", {"m4v"}},
        {"ZIP archive", {"zip"}},
        {"folder", {}},
        {"M4V video", {"m4v"}},
    };
    return types;
}

QString UploadZone::nameFilter()
{
    QStringList lower;
    for (const AllowedType& type : allowedTypes())
        for (const char* extension : type.extensions)
            if (const QString pattern = QStringLiteral("*.") + QLatin1String(extension); !lower.contains(pattern))
                lower.push_back(pattern);
    QStringList patterns = lower;
    for (const QString& pattern : lower)
        patterns.push_back(pattern.toUpper());
    return patterns.join(QLatin1Char(' '));
}

UploadZone::UploadZone(StudioSession& session, QWidget* parent) : QWidget(parent), session_(&session)
{
    setObjectName(QStringLiteral("uploadZone"));
    repaintOnAppearance(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(14);
    row->addWidget(new SidebarGlyph("square.and.arrow.down.on.square", 24, StudioPalette::secondaryInk, QSize(28, 28), this),
                   0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont heading = PlatformText::body();
    heading.setWeight(QFont::DemiBold);
    texts->addWidget(plainLabel(ui::localized("Drop photos and videos here, or add an iCloud link"), heading, this));
    QLabel* limits = plainLabel(
        ui::localized("Files, folders or a .zip · photos up to 50 MB · videos up to 2 GB · originals are always kept"),
        PlatformText::callout(), this);
    keepTextColour(*limits, StudioPalette::secondaryInk);
    texts->addWidget(limits);
    row->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    choose_ = new QPushButton(ui::localized("Choose files…"), this);
    choose_->setObjectName(QStringLiteral("chooseFiles"));
    iCloud_ = new QPushButton(ui::localized("Add from an iCloud link…"), this);
    iCloud_->setObjectName(QStringLiteral("addICloudLink"));
    buttons->addWidget(choose_, 0, Qt::AlignRight);
    buttons->addWidget(iCloud_, 0, Qt::AlignRight);
    row->addLayout(buttons);

    connect(choose_, &QPushButton::clicked, this, &UploadZone::chooseFiles);
    connect(iCloud_, &QPushButton::clicked, this, &UploadZone::openICloudImport);
    connect(&session, &StudioSession::jobChanged, this, &UploadZone::updateButtons);
    connect(&session, &StudioSession::printJobChanged, this, &UploadZone::updateButtons);
    updateButtons();
}

void UploadZone::updateButtons()
{
    const bool enabled = session_ && session_->canEdit();
    choose_->setEnabled(enabled);
    iCloud_->setEnabled(enabled);
}

void UploadZone::chooseFiles()
{
    auto* panel = new UploadPanel(
        ui::localized("Choose photos and videos from friends. They are copied into the project; your files stay where "
                      "they are."),
        nameFilter());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        if (result != QDialog::Accepted || !session_)
            return;
        // The import starts from the event loop, after the panel has closed; it does nothing when
        // editing is not possible by then.
        QMetaObject::invokeMethod(
            this,
            [this, items = panel->chosenItems()] {
                if (session_)
                    importFiles(*session_, items);
            },
            Qt::QueuedConnection);
    });
    panel_ = panel;
    // Attached to no window and not modal: the studio stays usable while it is open.
    panel->show();
}

void UploadZone::openICloudImport()
{
    if (!session_)
        return;
    const QString clipboard = QGuiApplication::clipboard()->text();
    session_->setICloudImport(ICloudImportRequest{.text = ICloudLinkText::holdsLink(clipboard) ? clipboard : QString()});
}

void UploadZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(StudioPalette::tertiaryInk.resolved(), borderWidth);
    // Qt counts dashes and gaps in line widths.
    pen.setDashPattern({dash / borderWidth, gap / borderWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double half = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
}

}  // namespace rirazovar
