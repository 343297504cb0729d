#pragma once
// The maker's size page shows the offered paper sizes hanging on a wall beside a standing person of
// 1.70 m, all at one scale, so that the user can judge how big each really is. The chosen size shows the
// current preview inside a solid coral outline; the others are blank with a dashed one. A click on a
// poster chooses its size (also the one already chosen).
//
// The arithmetic (centimetres, scale, places, caption boxes) is a pure function of the papers and the
// view's size; the wall keeps no state beyond its fields and lays itself out again at each change.
#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace rirazovar {

class MakerWall;

// One poster on the wall: a button whose face is the poster.
class MakerWallPoster : public QAbstractButton {
    Q_OBJECT
public:
    MakerWallPoster(std::string paper, MakerWall& wall);

    [[nodiscard]] const std::string& paper() const { return paper_; }
    [[nodiscard]] bool isChosen() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    std::string paper_;
    MakerWall& wall_;
};

class MakerWall : public QWidget {
    Q_OBJECT
public:
    // Where everything stands, in points from the view's top-left corner.
    struct Layout {
        struct Poster {
            std::string paper;
            double widthCm = 0;
            double heightCm = 0;
            QRectF frame;    // the poster's face
            QRectF caption;  // the box its short label is centred in (as high as `captionHeight`)
            bool chosen = false;
            friend bool operator==(const Poster&, const Poster&) = default;
        };
        double floorHeight = 0;  // F: the floor strip at the foot
        double wallHeight = 0;   // U: the wall above it
        double scale = 0;        // centimetres per point
        std::vector<Poster> posters;
        QRectF person;           // the person's frame: 1.70 m high
        QPointF personLabel;     // the top-left corner of "1.70 m"
    };

    // The poster is hung with its centre this high above the floor, and the person is this tall (cm).
    static constexpr double hangingHeight = 150;
    static constexpr double personHeight = 170;
    static constexpr double gap = 22;          // between posters, in points
    static constexpr double personGap = 35.2;  // between the last poster and the person, in points

    // A paper's width and height in centimetres in the orientation; an unknown paper as A2.
    [[nodiscard]] static QSizeF centimetres(const std::string& paper, bool portrait);
    // The wall of the papers in a view of the size, the chosen paper marked.
    [[nodiscard]] static Layout arrange(const std::vector<std::string>& papers, const std::string& paper, bool portrait,
                                        QSizeF size, double captionHeight = 0);

    using Choose = std::function<void(const std::string&)>;
    MakerWall(std::string paper, bool portrait, std::vector<std::string> papers, QImage image, Choose choose,
              QWidget* parent = nullptr);

    void setPaper(const std::string& paper);
    void setPortrait(bool portrait);
    void setPapers(std::vector<std::string> papers);
    void setImage(const QImage& image);

    [[nodiscard]] const std::string& paper() const { return paper_; }
    [[nodiscard]] bool portrait() const { return portrait_; }
    [[nodiscard]] const std::vector<std::string>& papers() const { return papers_; }
    [[nodiscard]] const QImage& image() const { return image_; }
    // The layout at the view's size now.
    [[nodiscard]] const Layout& layout() const { return layout_; }
    [[nodiscard]] const std::vector<MakerWallPoster*>& posters() const { return posterButtons_; }
    [[nodiscard]] MakerWallPoster* poster(const std::string& paper) const;

    // Its height where the pane has the room, and the least it gives way to in a small window.
    static constexpr int height = 440;
    static constexpr int leastHeight = 240;

    [[nodiscard]] QSize sizeHint() const override { return {480, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MakerWallPoster;
    void rebuildPosters();
    void relayout();
    // The preview scaled to fill the chosen poster's face, made once per image and size.
    [[nodiscard]] const QPixmap& filledImage(QSize size, double ratio);

    std::string paper_;
    bool portrait_;
    std::vector<std::string> papers_;
    QImage image_;
    Choose choose_;
    Layout layout_;
    std::vector<MakerWallPoster*> posterButtons_;
    QPixmap filled_;
    qint64 filledKey_ = 0;
    QSize filledSize_;
};

}  // namespace rirazovar
