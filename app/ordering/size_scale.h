#pragma once
// How big a poster really is: a person of 1.70 m standing on the floor and beside them the poster at its
// real size, hung with its centre 1.50 m high; other papers may stand on the same spot as dashed outlines.
// Several drawings share one scale when they are given one world. Read out as one image.
//
// The scene is measured in centimetres, the floor at height 0 and the person's left edge at 0; the
// geometry is a plain function of the fields and the canvas, which the painting follows.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar {

class SizeScale : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::string paper;                // the poster's paper id
        bool portrait = true;             // the poster stands upright
        std::vector<std::string> others;  // further papers, drawn as outlines
        bool neutral = false;             // a grey poster right beside the person, without outlines
        std::optional<QSizeF> world;      // the scene shown, in centimetres; without one, that of the papers
    };

    // One shape of the scene, in centimetres: `frame`'s x is its left edge, its y the height of its bottom
    // edge above the floor.
    struct Shape {
        QRectF frame;
        double radius = 0;  // of its corners, in centimetres
        bool ellipse = false;
    };

    struct Scene {
        QSizeF world;                  // centimetres
        double scale = 0;              // points per centimetre
        std::vector<Shape> person;     // the head, then the arms, the body, the neck and the legs
        std::optional<QRectF> poster;  // none for a paper the engine does not know
        std::vector<QRectF> outlines;  // the other papers, in their order
        bool neutral = false;

        // Where a scene rectangle lies on a canvas `height` points high: x × scale points from the left,
        // its bottom h × scale points above the floor, which lies 1 point above the canvas's bottom.
        [[nodiscard]] QRectF onCanvas(const QRectF& centimetres, double height) const;
    };

    // The figure is 44 cm wide and 170 cm tall.
    static constexpr double personHeight = 170;
    // The poster's centre above the floor, in centimetres.
    static constexpr double hangingHeight = 150;

    // The scene that holds the person and the largest of the papers (papers the engine does not know
    // are left out): 70 cm wider than the widest paper (the person, a gap and a margin), and 6 cm higher
    // than the tallest poster's top edge or the person's head, whichever is higher.
    [[nodiscard]] static QSizeF world(const std::vector<std::string>& papers, bool portrait);
    // A paper as read out: its label and its size in words ("50 × 70 cm, 50 by 70 cm"); the label alone
    // for a paper the engine has no size for.
    [[nodiscard]] static QString describe(std::string_view paper, bool portrait);
    // The whole drawing as read out: the person beside the poster, then the outlines (the papers of
    // `others` that are not the poster).
    [[nodiscard]] static QString accessibilityText(std::string_view paper, bool portrait,
                                                   const std::vector<std::string>& others);
    // Everything the drawing shows on a canvas of the size, in points.
    [[nodiscard]] static Scene scene(const Fields& fields, QSizeF canvas);

    explicit SizeScale(Fields fields, QWidget* parent = nullptr);

    [[nodiscard]] const Fields& fields() const { return fields_; }
    void setFields(Fields fields);

    // The scene's proportion: callers give the drawing its height, or its width.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QSizeF sceneWorld() const;

    Fields fields_;
};

}  // namespace rirazovar
