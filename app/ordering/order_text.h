#pragma once
// A line of the order panel's own text: plain text (never rich text: the shop's and the buyer's words
// show as written), wrapped to its width, in a font of the desktop and, when one is given, a colour of
// the studio that follows the appearance; without one it takes its surroundings' text colour.
#include <QFont>
#include <QString>
#include <optional>

#include "app/look/studio_palette.h"

class QLabel;
class QWidget;

namespace rirazovar {

[[nodiscard]] QLabel* orderText(const QString& text, const QFont& font, std::optional<AdaptiveColour> colour,
                                QWidget* parent);

}  // namespace rirazovar
