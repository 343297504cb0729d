#include "app/studio/drawer/swap_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/plain_label.h"
#include "app/look/studio_card.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"

namespace rirazovar {

SwapBanner::SwapBanner(StudioSession& session, QWidget* parent)
    : QWidget(parent),
      session_(&session),
      card_(new StudioCard(cornerRadius, this)),
      thumbnail_(new ProjectImage(std::nullopt, ProjectImage::ContentMode::fill, card_)),
      title_(plainLabel(ui::localized("Choose the photo to replace"), PlatformText::body(), card_)),
      explanation_(plainLabel(
          ui::localized("Click a photograph in the mosaic: the upload takes its place at once. Undo brings it back."),
          PlatformText::callout(), card_)),
      cancel_(new QPushButton(ui::localized("Cancel"), card_))
{
    setObjectName(QStringLiteral("swapBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addWidget(card_);

    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    thumbnail_->setObjectName(QStringLiteral("swapUpload"));
    thumbnail_->setFixedSize(thumbnailSide, thumbnailSide);
    thumbnail_->setCornerRadius(thumbnailCornerRadius);
    row->addWidget(thumbnail_, 0, Qt::AlignVCenter);

    QFont title = title_->font();
    title.setWeight(QFont::DemiBold);
    title_->setFont(title);
    keepTextColour(*title_, StudioPalette::primaryLabel);
    keepTextColour(*explanation_, StudioPalette::secondaryInk);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(lineSpacing);
    texts->addWidget(title_);
    texts->addWidget(explanation_);
    row->addLayout(texts, 1);

    cancel_->setObjectName(QStringLiteral("cancelSwap"));
    connect(cancel_, &QPushButton::clicked, this, &SwapBanner::cancel);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);

    connect(&session, &StudioSession::swapIncomingChanged, this, &SwapBanner::sync);
    sync();
}

void SwapBanner::cancel()
{
    if (!session_)
        return;
    const auto upload = session_->swapIncoming();
    session_->setSwapIncoming(std::nullopt);
    session_->setRequestedTab(QStringLiteral("uploads"));
    if (upload)
        session_->focus(*upload);
}

void SwapBanner::sync()
{
    const std::optional<std::string> upload = session_ ? session_->swapIncoming() : std::nullopt;
    if (upload)
        thumbnail_->setFile(photoFile(session_->store(), PhotoFile::thumb, *upload));
    setVisible(upload.has_value());
}

void SwapBanner::setVisible(bool visible)
{
    QWidget::setVisible(visible && session_ && session_->swapIncoming());
}

QSize SwapBanner::sizeHint() const
{
    const int width = parentWidget() != nullptr ? parentWidget()->width() : QWidget::sizeHint().width();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : QWidget::sizeHint().height();
    return {width, height};
}

void SwapBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the card takes clicks: round it, the poster below stays within reach.
    setMask(QRegion(rect().adjusted(margin, margin, -margin, -margin)));
}

}  // namespace rirazovar
