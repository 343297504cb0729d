#pragma once
// A wrapping label that shows its text as written, never as rich text: for names, titles, places,
// typed words, paths and peers' answers.
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace rirazovar {

// The label takes the text's height and the width its layout gives it; its lines start at the top left.
[[nodiscard]] QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent);

}  // namespace rirazovar
