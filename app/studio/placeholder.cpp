#include "app/studio/placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Texts of documents and peers may look like HTML; they are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

}  // namespace

Placeholder::Placeholder(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), title_(plainLabel(title, this)), detail_(plainLabel(detail, this))
{
    QFont titleFont = PlatformText::title3();
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setObjectName(QStringLiteral("placeholderTitle"));
    keepTextColour(*title_, StudioPalette::primaryLabel);
    detail_->setObjectName(QStringLiteral("placeholderDetail"));
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepTextColour(*detail_, StudioPalette::secondaryInk);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    stack->addStretch(1);
    stack->addWidget(title_);
    stack->addWidget(detail_);
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString Placeholder::title() const { return title_->text(); }
QString Placeholder::detail() const { return detail_->text(); }

}  // namespace rirazovar
