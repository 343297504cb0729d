#pragma once
// The top of the look page: six design ideas made from this very poster, each a small picture of it in
// another look. A click takes the idea's background, lettering, shape, caption face and name size at
// once; the idea the choices show is ringed in coral, another under the pointer in a hairline.
//
// The ideas are made again only when what they are drawn from changes (the words, the paper, the kind,
// the gathered photos): never for a change of colour, lettering or shape, which the ideas themselves
// make.
#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/maker/maker_model.h"

namespace rirazovar {

class MakerIdeasRow;

// One idea's picture in the poster's proportions. Empty (no idea yet) it is disabled, without a tooltip.
class MakerIdeaTile : public QAbstractButton {
    Q_OBJECT
public:
    MakerIdeaTile(MakerIdeasRow& row, int index);

    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] bool isCurrent() const { return isChecked(); }
    [[nodiscard]] const QImage& image() const { return image_; }
    // Whether the ring shows: always on the current idea, on another only under the pointer.
    [[nodiscard]] bool showsRing() const;

    void present(const QImage& image, bool current, double aspect);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    MakerIdeasRow& row_;
    int index_;
    QImage image_;
    double aspect_ = 70.0 / 99.0;
};

class MakerIdeasRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileCount = 6;

    // The model outlives the row; its previews are the maker's own.
    explicit MakerIdeasRow(MakerModel& maker, QWidget* parent = nullptr);

    // What the ideas are made from, joined by "|": the request's occasion, mosaic style, paper, portrait
    // ("true" or "false"), name, caption and footer, the poster kind and the gathered project's folder
    // (empty before there is one).
    [[nodiscard]] static std::string ideasKey(const MakerPreviewRequest& request, std::string_view kind,
                                              const std::optional<std::filesystem::path>& project);
    // Width over height of the poster: its paper upright when the occasion forms a shape; 70 ÷ 99 with a
    // shape and 99 ÷ 70 without on a paper the engine does not know.
    [[nodiscard]] static double tileAspect(const MakerChoices& choices);

    [[nodiscard]] MakerIdeaTile& tile(int index) const { return *tiles_[static_cast<std::size_t>(index)]; }
    // The tile under the pointer.
    [[nodiscard]] std::optional<int> hovered() const { return hovered_; }
    // How often the row asked the previews for ideas.
    [[nodiscard]] int ideasAsked() const { return asked_; }

    // The pointer entered or left a tile. Leaving forgets the tile only when it is still the hovered one.
    void pointerEntered(int index);
    void pointerLeft(int index);

private:
    void askForIdeas();
    void refresh();
    void use(int index);

    MakerModel& maker_;
    std::array<MakerIdeaTile*, tileCount> tiles_{};
    std::optional<int> hovered_;
    std::optional<std::string> key_;
    int asked_ = 0;
};

}  // namespace rirazovar
