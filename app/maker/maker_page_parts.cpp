#include "app/maker/maker_page_parts.h"

#include <QFontMetrics>
#include <QSignalBlocker>
#include <algorithm>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/studio/choice_style.h"
#include "app/studio/choice_tile.h"

namespace rirazovar {

namespace {

// The room on either side of a chip's text, and above and below it.
constexpr int chipPadding = 8;
constexpr int chipVerticalPadding = 4;

}  // namespace

MakerChip::MakerChip(const QString& text, const QFont& font, int minimumWidth, QWidget* parent)
    : QPushButton(text, parent), minimumWidth_(minimumWidth)
{
    setFont(font);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ChoiceStyle::apply(*this, false);
}

void MakerChip::setChosen(bool chosen)
{
    const QSignalBlocker quiet(this);
    setChecked(chosen);
    ChoiceStyle::apply(*this, chosen);
}

QSize MakerChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * chipPadding + 1;
    return {std::max(width, minimumWidth_), metrics.height() + 2 * chipVerticalPadding};
}

MakerTile::MakerTile(double cornerRadius, QWidget* parent) : ContentButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    ChoiceTile::apply(*this, false, cornerRadius);
}

void MakerTile::setChosen(bool chosen)
{
    const QSignalBlocker quiet(this);
    setChecked(chosen);
    auto* tile = qobject_cast<ChoiceTile*>(ButtonLook::of(*this));
    ChoiceTile::apply(*this, chosen, tile != nullptr ? tile->cornerRadius() : 0);
}

namespace MakerPage {

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::headline());
    label->setWordWrap(true);
    return label;
}

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    return secondaryText(text, PlatformText::callout(), parent);
}

QLabel* secondaryText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = secondaryLine(font, new QLabel(text, parent));
    label->setWordWrap(true);
    // Inside a button a label draws in the button's text role, which the button's look colours: this one
    // keeps its own colour there too.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel* secondaryLine(const QFont& font, QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

void dropLater(QWidget& widget)
{
    widget.hide();
    widget.setParent(nullptr);
    widget.deleteLater();
}

StudioLink* link(const QString& text, QWidget* parent)
{
    auto* link = new StudioLink(text, parent);
    link->setFont(PlatformText::callout());
    link->setFocusPolicy(Qt::TabFocus);
    return link;
}

void showText(QLineEdit& field, const QString& text, std::optional<int> cursor)
{
    if (field.text() == text)
        return;
    field.setText(text);
    const int end = static_cast<int>(text.size());
    field.setCursorPosition(std::clamp(cursor.value_or(end), 0, end));
}

}  // namespace MakerPage

}  // namespace rirazovar
