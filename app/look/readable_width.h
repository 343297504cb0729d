#pragma once
// The measure of explanatory text: however wide its place, a paragraph keeps to a line length that reads
// well, and stands at the leading edge of that place. And the least height of a view whose texts wrap.
#include <QSize>

class QWidget;

namespace rirazovar {

// The widest a paragraph of explanation runs (points).
inline constexpr int readableWidthLimit = 420;

// The view (taken as a child) at most readableWidthLimit wide at the leading edge of a frame that takes
// the whole width offered; its height follows its width, as a wrapping label's does.
[[nodiscard]] QWidget* readableWidth(QWidget* view, QWidget* parent = nullptr);

// The least size of a view whose texts wrap, at the width it has now: their height at that width, where
// Qt's layouts would ask for the height they take at their narrowest (a word a line). `least` is the
// view's own minimumSizeHint; a view that uses this asks for a new layout when its width changes.
[[nodiscard]] QSize wrappedMinimumSize(const QWidget& view, QSize least);

}  // namespace rirazovar
