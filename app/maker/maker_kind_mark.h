#pragma once
// The small picture on a kind's tile of the occasion page, in a 34 × 22 box in the tile's content colour:
// a shape kind's outline (a tree, a heart, a star), a family kind's first word in the poster face, or
// else the kind's symbol. Decorative: the tile's title says what it is.
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>
#include <string_view>

#include "app/maker/maker_kind.h"
#include "engine/project/shapes.h"

namespace rirazovar {

class MakerKindMark : public QWidget {
    Q_OBJECT
public:
    // What the mark shows: the first of these that the kind has.
    struct Drawing {
        std::optional<Shapes::Shape> shape;
        QString word;
        std::string_view symbol;  // a name of the studio's system images
    };
    [[nodiscard]] static Drawing drawingFor(MakerKind kind);
    // The symbol of the kind when it has no shape or word to show.
    [[nodiscard]] static std::string_view symbolFor(MakerKind kind);
    // Archivo Black at 12 points, made smaller (down to 0.6 of that) when the word is wider than the box.
    [[nodiscard]] static QFont wordFont(const QString& word);

    static constexpr QSize boxSize{34, 22};

    explicit MakerKindMark(MakerKind kind, QWidget* parent = nullptr);

    [[nodiscard]] const Drawing& drawing() const { return drawing_; }
    [[nodiscard]] QSize sizeHint() const override { return boxSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Drawing drawing_;
};

}  // namespace rirazovar
