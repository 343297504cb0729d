#pragma once
// The small pieces the maker's pages are built from: chips and tiles that show whether they are the
// choice made, headlines and quiet texts, links, and text fields that show what the choices hold.
//
// Chips and tiles take their chosen state from the page, which reads it from the choices: a click
// never changes it on its own. It shows in the look and as the button's checked state, which assistive
// technology reads as selected. A click leaves the keyboard focus where it was, so the user can go on
// typing in a field after picking a chip.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <optional>

#include "app/look/studio_buttons.h"
#include "app/studio/button_look.h"

namespace rirazovar {

// One of several short choices side by side (a suggested word or number, a suggested caption): a button
// in the choice look, its text in the given font, padded, at least `minimumWidth` wide.
class MakerChip : public QPushButton {
    Q_OBJECT
public:
    MakerChip(const QString& text, const QFont& font, int minimumWidth, QWidget* parent = nullptr);

    [[nodiscard]] bool isChosen() const { return isChecked(); }
    void setChosen(bool chosen);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}

private:
    int minimumWidth_ = 0;
};

// A larger choice whose content is the caller's widgets in its layout (a kind with its mark, a paper
// size with its details), in the tile look with the given corner radius.
class MakerTile : public ContentButton {
    Q_OBJECT
public:
    explicit MakerTile(double cornerRadius, QWidget* parent = nullptr);

    [[nodiscard]] bool isChosen() const { return isChecked(); }
    void setChosen(bool chosen);

protected:
    void nextCheckState() override {}
};

namespace MakerPage {

// A headline ("Which birthday?", "Their name"): the headline font in the primary colour.
[[nodiscard]] QLabel* headline(const QString& text, QWidget* parent);
// Quiet text in the secondary colour, wrapping onto as many lines as it needs; callout unless a font is
// given. Shown exactly as written, never as markup.
[[nodiscard]] QLabel* secondaryText(const QString& text, QWidget* parent);
[[nodiscard]] QLabel* secondaryText(const QString& text, const QFont& font, QWidget* parent);
// Styles the label as quiet text in the secondary colour and the font, shown exactly as written, on one
// line unless the caller lets it wrap; returns it.
QLabel* secondaryLine(const QFont& font, QLabel* label);
// A button in the link style, in the callout font.
[[nodiscard]] StudioLink* link(const QString& text, QWidget* parent);
// Shows in a field what the choices hold. A field that shows it already is left alone (its cursor and
// selection stay); otherwise the cursor goes to `cursor`, held within the text, or to the end.
void showText(QLineEdit& field, const QString& text, std::optional<int> cursor = std::nullopt);
// Takes a control off its page at once and deletes it once the event under way is over: a chip, tile or
// page may go while one of its own clicks is still being handled.
void dropLater(QWidget& widget);

}  // namespace MakerPage

}  // namespace rirazovar
