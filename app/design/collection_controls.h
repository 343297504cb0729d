#pragma once
// The small controls of the Photos tab's header: the scope picker's segmented form (one checkable
// segment per list, the chosen one filled in the studio's blue), a filter chip (the filter's text and
// a cross in a coral capsule outline; a click takes the filter away), and the tinted push button of
// "Add more photos" and "Select all" (the studio's quiet button with its label in deep coral).
#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

class ScopeSegments : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 24;
    static constexpr double cornerRadius = 6;

    explicit ScopeSegments(QWidget* parent = nullptr);

    // One segment per text, in order; the chosen one stays chosen when it is still there.
    void setSegments(const std::vector<QString>& texts);
    [[nodiscard]] int count() const { return static_cast<int>(segments_.size()); }
    [[nodiscard]] QAbstractButton& segment(int index) const { return *segments_.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] int chosen() const { return chosen_; }
    // Shows the segment as the chosen one; tells nobody.
    void setChosen(int index);

    // Every segment as wide as its text needs: the picker's ideal size.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user pressed another segment.
    void segmentChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int segmentWidth(const QAbstractButton& segment) const;
    void placeSegments();

    std::vector<QAbstractButton*> segments_;
    int chosen_ = -1;
};

class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 3;
    static constexpr double spacing = 4;       // between the text and the cross
    static constexpr double crossSide = 9;
    static constexpr double outlineWidth = 1.5;

    explicit FilterChip(const QString& text, QWidget* parent = nullptr);

    // The filter's text, shown as written (a place name may hold an ampersand, which a button's own text
    // would take for a shortcut).
    [[nodiscard]] const QString& label() const { return label_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

class TintedButton : public StudioQuietButton {
    Q_OBJECT
public:
    TintedButton(const QString& text, AdaptiveColour tint, QWidget* parent = nullptr);

    [[nodiscard]] AdaptiveColour tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdaptiveColour tint_;
};

}  // namespace rirazovar
