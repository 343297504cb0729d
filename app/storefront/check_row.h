#pragma once
// One line of what something includes: a check mark, then the text, wrapping to as many lines as it
// needs, the mark beside its first line. The package matrix lists a package's parts with it, the
// pricing sheet its promises.
#include <QFont>
#include <QString>
#include <QWidget>

#include "app/look/studio_palette.h"

class QLabel;

namespace rirazovar {

class CheckRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 5;

    // The mark is drawn `markPoints` high, in `markColour`; the text in its font and colour.
    CheckRow(const QString& text, const QFont& font, AdaptiveColour colour, double markPoints, AdaptiveColour markColour,
             QWidget* parent = nullptr);

    [[nodiscard]] QLabel& label() const { return *label_; }

private:
    QLabel* label_;
};

}  // namespace rirazovar
