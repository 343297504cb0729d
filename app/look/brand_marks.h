#pragma once
// The application's marks, drawn as vector paths so that they stay sharp at every size: the square
// mark of coloured tiles with a heart, the application icon (the mark on its cream rounded square), the
// mark beside the product's word, and the symbol of a poster's occasion.
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/look/studio_palette.h"
#include "engine/project/shapes.h"

namespace rirazovar {

class BrandMark : public QWidget {
    Q_OBJECT
public:
    enum class Tile { night, coral, butter, deep };
    // The tiles other than night, the same in both appearances.
    static constexpr AdaptiveColour coralTile = fixedColour(0xE78370);
    static constexpr AdaptiveColour butterTile = fixedColour(0xF2C95D);
    static constexpr AdaptiveColour deepTile = fixedColour(0xA9483A);

    struct PlacedTile {
        QRectF rect;
        double radius = 0;
        Tile tile = Tile::night;
    };
    // What the mark draws in a space: the square it fills (the shorter edge, centred), its tiles, and
    // the heart (empty in the small form).
    struct Drawing {
        QRectF square;
        bool fullDetail = true;
        std::vector<PlacedTile> tiles;
        QPainterPath heart;
    };

    // Full detail from 32 device pixels on: twelve tiles and the heart; below, thirteen larger tiles.
    [[nodiscard]] static Drawing drawing(const QRectF& space, double deviceScale);
    static void paint(QPainter& painter, const QRectF& space, const QColor& night, double deviceScale);

    // A mark whose night tiles take that colour (the studio's night, or a fixed one).
    explicit BrandMark(AdaptiveColour night = StudioPalette::night, QWidget* parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return width; }
    [[nodiscard]] QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdaptiveColour night_;
};

// The application icon: the mark with fixed night tiles on a cream rounded square, alike in both
// appearances. The window icon and the About box's icon are made from it.
class AppIconMark : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb cream = 0xF4EDE1;
    static constexpr QRgb night = 0x1F3270;

    explicit AppIconMark(double size, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& square);
    // The icon drawn at size × size points for a device of that scale.
    [[nodiscard]] static QPixmap pixmap(int size, double deviceScale = 1);
    // The icon at the sizes desktops ask for, from 16 to 512 pixels.
    [[nodiscard]] static QIcon icon();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// The mark beside the word "rirazovar" in Fraunces, one element for assistive technology.
class BrandLockup : public QWidget {
    Q_OBJECT
public:
    explicit BrandLockup(double size, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    QPainterPath word_;
    double wordWidth_ = 0;
    double wordAscent_ = 0;
    double wordDescent_ = 0;
};

// The symbol of an occasion: its background shape when it has one (a tree, a heart, a star), else the
// occasion's text in Archivo Black, which shrinks to half its size to fit and is then cut short.
class OccasionMark : public QWidget {
    Q_OBJECT
public:
    OccasionMark(QString occasion, double size, QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<Shapes::Shape>& shape() const { return shape_; }

    // How the text fits a width: the size it is drawn at and the text shown.
    struct TextFit {
        double size = 0;
        QString text;
    };
    [[nodiscard]] TextFit textFit(double width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString occasion_;
    double size_;
    std::optional<Shapes::Shape> shape_;
};

}  // namespace rirazovar
