#pragma once
// Two small pictures beside the access screen's steps: the question whether the application may see the
// user's photos, and the application's row in the settings for photos, each with the control to choose
// ringed in the accent colour. They are neutral drawings in the studio's colours, not controls: nothing in
// them reacts, and assistive technology meets each as one element with its own description.
#include <QRectF>
#include <QString>
#include <QWidget>

namespace rirazovar {

class PhotosPromptDrawing : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 240;
    static constexpr double cornerRadius = 14;
    static constexpr double iconSize = 48;
    static constexpr double ringWidth = 2.5;
    static constexpr double ringGap = 3;  // between the button's edge and the ring's middle line

    // Where everything lies on the card, the card's top left at the origin.
    struct Geometry {
        QRectF card;
        QRectF icon;
        QRectF badge;        // the raised hand over the icon's corner
        QRectF question;
        QRectF explanation;
        QRectF allowButton;  // the ringed one
        QRectF denyButton;
    };

    explicit PhotosPromptDrawing(QWidget* parent = nullptr);

    // "“Rirazovar” would like to access your Photo Library." and the texts below it, as drawn.
    [[nodiscard]] QString question() const;
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] QString allowLabel() const;
    [[nodiscard]] QString denyLabel() const;
    [[nodiscard]] Geometry geometry() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QPointF cardOrigin() const;
};

class PhotosSettingsDrawing : public QWidget {
    Q_OBJECT
public:
    static constexpr double drawingWidth = 300;
    static constexpr double rowRadius = 10;
    static constexpr double popupRadius = 6;
    static constexpr double ringRadius = 10;
    static constexpr double ringWidth = 2.5;
    static constexpr double ringGap = 3;

    struct Geometry {
        QRectF path;   // "Privacy & Security › Photos"
        QRectF row;
        QRectF name;   // the application's name, as it is
        QRectF popup;  // "Full Access", ringed
        QRectF ring;
    };

    explicit PhotosSettingsDrawing(QWidget* parent = nullptr);

    [[nodiscard]] QString pathText() const;
    [[nodiscard]] QString accessLabel() const;
    [[nodiscard]] Geometry geometry() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
