#include "app/studio/sidebar/sidebar_section.h"

#include <QVBoxLayout>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

QLabel* sectionLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

}  // namespace

SidebarSection::SidebarSection(const QString& heading, QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    if (!heading.isEmpty()) {
        heading_ = sectionLabel(heading, PlatformText::headline(), this);
        heading_->setAccessibleName(heading);
        layout_->addWidget(heading_);
    }
}

void SidebarSection::addBlock(QWidget* block, Qt::Alignment alignment) { layout_->addWidget(block, 0, alignment); }

LabelledBlock::LabelledBlock(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(nullptr), control_(control)
{
    label_ = sectionLabel(label, blockLabelFont(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(label_);
    layout->addWidget(control_);
}

void setViewProperty(QWidget& view, const char* name, const QVariant& value)
{
    if (view.property(name) != value)
        view.setProperty(name, value);
}

QLabel* sidebarLabel(const QString& text, const QFont& font, AdaptiveColour colour, QWidget* parent)
{
    QLabel* label = sectionLabel(text, font, parent);
    keepTextColour(*label, colour);
    return label;
}

QFont blockLabelFont()
{
    QFont font = PlatformText::subheadline();
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* sidebarNote(const QString& text, QWidget* parent)
{
    QLabel* note = sectionLabel(text, PlatformText::callout(), parent);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    keepTextColour(*note, StudioPalette::secondaryInk);
    return note;
}

}  // namespace rirazovar
