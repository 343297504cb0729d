#pragma once
// The banner over the top of the poster while a friend's upload waits for the tile it goes into: the
// upload's thumbnail, what to do (click a photograph in the mosaic), and Cancel, which takes the upload
// back to the uploads tab for review. It shows exactly while the session holds a waiting upload and
// keeps no state of its own.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace rirazovar {

class ProjectImage;
class StudioCard;
class StudioSession;

class SwapBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 14;        // round the card
    static constexpr int padding = 12;       // inside the card
    static constexpr int spacing = 12;       // between the thumbnail, the texts and Cancel
    static constexpr int lineSpacing = 2;    // between the two texts
    static constexpr int thumbnailSide = 40;
    static constexpr double thumbnailCornerRadius = 6;
    static constexpr double cornerRadius = 10;

    explicit SwapBanner(StudioSession& session, QWidget* parent = nullptr);

    // Puts the waiting upload back for review: the banner goes, the window shows the uploads tab, and the
    // upload opens in the drawer (unless an edit runs).
    void cancel();

    [[nodiscard]] ProjectImage& thumbnail() const { return *thumbnail_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] StudioCard& card() const { return *card_; }

    // Shown only while an upload waits, whoever asks.
    void setVisible(bool visible) override;
    // As wide as the view it lies over, as tall as its texts need at that width.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    QPointer<StudioSession> session_;
    StudioCard* card_;
    ProjectImage* thumbnail_;
    QLabel* title_;
    QLabel* explanation_;
    QPushButton* cancel_;
};

}  // namespace rirazovar
