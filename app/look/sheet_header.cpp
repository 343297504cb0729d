#include "app/look/sheet_header.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"

namespace rirazovar {

SheetHeader::SheetHeader(const QString& title, const std::optional<QString>& subtitle,
                         const std::optional<QString>& glyph, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_ = new StudioLabel({{title, StudioFont::studioTitle(), StudioPalette::headlineInk}}, this);
    title_->setHeading(true);
    column->addWidget(title_);
    if (!subtitle)
        return;

    subtitleRow_ = new QWidget(this);
    keepTextColour(*subtitleRow_, StudioPalette::secondaryInk);
    auto* row = new QHBoxLayout(subtitleRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (glyph) {
        // The symbol at the small scale: about the height of the subtitle's capitals, on its first line.
        glyph_ = new QLabel(subtitleRow_);
        glyph_->setAccessibleName(QString());
        const int side = subtitleRow_->fontMetrics().ascent();
        // The studio's system images by their names ("lock.fill"), in the subtitle's colour; any other
        // name from the desktop's icon theme.
        const std::string name = glyph->toStdString();
        const QIcon icon = SystemImage::find(name) != nullptr ? SystemImage::icon(name, StudioPalette::secondaryInk)
                                                               : QIcon::fromTheme(*glyph);
        glyph_->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF(), QIcon::Normal));
        glyph_->setFixedSize(side, subtitleRow_->fontMetrics().height());
        glyph_->setAlignment(Qt::AlignCenter);
        // An icon theme without the symbol leaves the subtitle alone in its row.
        glyph_->setVisible(!icon.isNull());
        row->addWidget(glyph_, 0, Qt::AlignTop);
    }
    subtitle_ = new QLabel(*subtitle, subtitleRow_);
    subtitle_->setWordWrap(true);
    subtitle_->setTextFormat(Qt::PlainText);
    // Word wrap makes the label's height follow its width: the subtitle is never cut off.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    policy.setHeightForWidth(true);
    subtitle_->setSizePolicy(policy);
    row->addWidget(subtitle_, 1, Qt::AlignTop);
    column->addWidget(subtitleRow_);
}

}  // namespace rirazovar
