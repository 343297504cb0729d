#pragma once
// Drawings that only decorate (a mark beside a text that already says it): hidden from assistive
// technology, which would otherwise meet an unnamed element.
class QWidget;

namespace rirazovar {

// Hides the widget from assistive technology: it answers with no role, no text and as invisible. Call
// before anything asks for the widget's accessible interface (in its constructor).
void markDecorative(QWidget& widget);
[[nodiscard]] bool isDecorative(const QWidget& widget);

}  // namespace rirazovar
