#pragma once
// A wrapping label that shows its text as written, never as rich text: for names, titles, places,
// typed words, paths and peers' answers.
#include <QFont>
#include <QString>

#include "app/look/studio_palette.h"

class QLabel;
class QWidget;

namespace rirazovar {

// The label takes the text's height and the width its layout gives it; its lines start at the top left.
[[nodiscard]] QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent);
// An empty plain label named `name`, in the colour (followed when the appearance changes), whose height
// follows the width its layout gives it: a long text is never cut.
[[nodiscard]] QLabel* wrappingLabel(const QFont& font, AdaptiveColour colour, QWidget* parent, const char* name);

}  // namespace rirazovar
