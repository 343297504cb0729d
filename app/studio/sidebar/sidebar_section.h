#pragma once
// The pattern every section of the settings sidebar follows: a heading in the headline style over its
// blocks, 10 points apart; a block with a label of its own is the label (subheadline, semibold) over its
// control, 8 points apart. Also the sidebar's notes: callout text in the muted ink, wrapped.
#include <QLabel>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "app/look/studio_palette.h"

class QVBoxLayout;

namespace rirazovar {

class SidebarSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    // A section under the heading; none for a section without one.
    explicit SidebarSection(const QString& heading, QWidget* parent = nullptr);

    // Adds a block under the ones there, over the whole width unless aligned (a button at its own
    // width on the leading side).
    void addBlock(QWidget* block, Qt::Alignment alignment = {});
    [[nodiscard]] QLabel* heading() const { return heading_; }

private:
    QVBoxLayout* layout_;
    QLabel* heading_ = nullptr;
};

// A block with a label of its own: the label over the control.
class LabelledBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    LabelledBlock(const QString& label, QWidget* control, QWidget* parent = nullptr);

    [[nodiscard]] QLabel& label() const { return *label_; }
    [[nodiscard]] QWidget& control() const { return *control_; }

private:
    QLabel* label_;
    QWidget* control_;
};

// Hands a view made by a factory a new value of one of its properties ("current", "hasCaption"); a
// value it already has is not handed again.
void setViewProperty(QWidget& view, const char* name, const QVariant& value);

// A note in the callout style and the muted ink, leading-aligned over the full width, on as many lines
// as it needs. Shown as plain text.
[[nodiscard]] QLabel* sidebarNote(const QString& text, QWidget* parent = nullptr);
// A line of plain text in the font and colour.
[[nodiscard]] QLabel* sidebarLabel(const QString& text, const QFont& font, AdaptiveColour colour, QWidget* parent);
// The font of a block's own label: subheadline, semibold.
[[nodiscard]] QFont blockLabelFont();

}  // namespace rirazovar
