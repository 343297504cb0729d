#include "app/studio/error_text_view.h"

#include <QFontDatabase>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/look/plain_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/error_text.h"

namespace rirazovar {

ErrorTextView::ErrorTextView(const QString& raw, QWidget* parent)
    : QWidget(parent), raw_(raw), friendly_(plainLabel(ErrorText::friendly(raw), PlatformText::body(), this))
{
    friendly_->setObjectName(QStringLiteral("friendlyError"));
    keepTextColour(*friendly_, StudioPalette::secondaryInk);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(friendly_);
    if (friendly_->text() == raw_)
        return;

    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("errorDetailsDisclosure"));
    disclosure_->setText(ui::localized("Details"));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setCheckable(true);
    disclosure_->setFont(PlatformText::caption());
    disclosure_->setIcon(SystemImage::icon("chevron.right", StudioPalette::secondaryInk));
    disclosure_->setIconSize(QSize(10, 10));
    keepTextColour(*disclosure_, StudioPalette::secondaryInk);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono = PlatformText::sized(mono, PlatformText::pixels(PlatformText::caption()));
    details_ = plainLabel(raw_, mono, this);
    details_->setObjectName(QStringLiteral("errorDetails"));
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepTextColour(*details_, StudioPalette::secondaryInk);
    details_->hide();
    connect(disclosure_, &QToolButton::toggled, this, &ErrorTextView::setDetailsShown);
    stack->addWidget(disclosure_, 0, Qt::AlignLeft);
    stack->addWidget(details_);
}

QString ErrorTextView::shown() const { return friendly_->text(); }

bool ErrorTextView::hasDetails() const { return details_ != nullptr; }

bool ErrorTextView::detailsShown() const { return details_ != nullptr && !details_->isHidden(); }

void ErrorTextView::setDetailsShown(bool shown)
{
    if (details_ == nullptr)
        return;
    disclosure_->setChecked(shown);
    disclosure_->setIcon(SystemImage::icon(shown ? "chevron.down" : "chevron.right", StudioPalette::secondaryInk));
    details_->setVisible(shown);
}

}  // namespace rirazovar
