#pragma once
// The measure of explanatory text: however wide its place, a paragraph keeps to a line length that reads
// well, and stands at the leading edge of that place.
class QWidget;

namespace rirazovar {

// The widest a paragraph of explanation runs (points).
inline constexpr int readableWidthLimit = 420;

// The view (taken as a child) at most readableWidthLimit wide at the leading edge of a frame that takes
// the whole width offered; its height follows its width, as a wrapping label's does.
[[nodiscard]] QWidget* readableWidth(QWidget* view, QWidget* parent = nullptr);

}  // namespace rirazovar
