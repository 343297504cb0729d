#pragma once
// The poster as the printed one will look: inside the moulding of a frame style ("none", "black",
// "white" or "oak"), under glass, optionally hung on a wall and taking a share of the space it is given.
// The one place that says how each frame looks; the order and shop views choose the frame, the
// proportions and the size. The face is the poster's preview file, a light grey without one.
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

namespace rirazovar {

class ProjectImage;

// The wall a framed poster hangs on: sand, darkening a little towards the floor.
class PosterWall : public QWidget {
    Q_OBJECT
public:
    explicit PosterWall(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FramedPoster : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::optional<std::filesystem::path> preview;  // the poster's preview image
        QString frame = QStringLiteral("none");         // any id but the four draws a clear moulding
        double aspect = 70.0 / 99.0;                     // width over height of the whole framed poster
        bool wall = true;                                // hung on the wall, taking `share` of the space
        double mouldingShare = 0.035;                    // of the framed poster's outer width
        double share = 0.84;                             // of the space's width and height, on the wall
    };

    // Where everything stands in a space of W × H points, centred.
    struct Geometry {
        QRectF outer;                  // the framed poster, moulding included
        double moulding = 0;           // its width, on all four sides
        QRectF poster;                 // the poster's face inside it
        double shadowRadius = 0;       // the framed poster's drop shadow, black at 28 %
        QPointF shadowOffset;
        double innerShadowOpacity = 0; // the poster's small shadow on the moulding
        bool sheen = false;            // glass over the poster
    };

    // The moulding's look: a gradient from the top-leading to the bottom-trailing corner, a hairline
    // inside the white frame's edge, and the oak's grain. A clear moulding has none of these.
    struct Moulding {
        std::optional<std::pair<QColor, QColor>> gradient;
        bool border = false;
        bool grain = false;
    };

    static constexpr double smallestMoulding = 3;
    static constexpr double grainSpacing = 3;

    [[nodiscard]] static Geometry geometry(QSizeF space, const Fields& fields);
    [[nodiscard]] static Moulding moulding(const QString& frame);
    // The oak's grain over a moulding of this outer size: one nearly level line every 3 points.
    [[nodiscard]] static std::vector<QLineF> oakGrain(QSizeF outer);

    explicit FramedPoster(Fields fields, QWidget* parent = nullptr);

    [[nodiscard]] const Fields& fields() const { return fields_; }
    void setFields(Fields fields);
    [[nodiscard]] Geometry geometry() const;
    [[nodiscard]] ProjectImage* face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Body;
    class Glass;

    void place();

    Fields fields_;
    Body* body_ = nullptr;
    ProjectImage* face_ = nullptr;
    Glass* glass_ = nullptr;
};

}  // namespace rirazovar
