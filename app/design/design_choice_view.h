#pragma once
// The "Design ideas" sheet of the studio window: a header, a grid of preview cards, one per design of the
// open DesignChoice with its caption under it, and a bar with "Cancel" and "Use this design". A card is
// picked with the mouse or the arrow keys; Return applies it, Escape and "Cancel" close the sheet. The
// grid fills the sheet without scrolling (DesignGrid). The view is the content of the StudioSheet the
// window presents while the session holds the choice; dropping the choice closes it.
#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/design/design_grid.h"
#include "app/session/design_choice.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class BusySpinner;
class StudioFilledButton;
class StudioSession;
class StudioSheet;

// One design's card: its preview (or a faint fill until it arrives) with the selection ring, its caption
// under it. A click selects the design and does nothing else.
class DesignCard : public QAbstractButton {
    Q_OBJECT
public:
    DesignCard(DesignChoice& choice, std::int64_t index, QWidget* parent);

    [[nodiscard]] std::int64_t index() const { return index_; }
    [[nodiscard]] bool isSelectedDesign() const;
    [[nodiscard]] const QString& caption() const { return caption_; }
    [[nodiscard]] bool hasPreview() const { return !image_.isNull(); }
    [[nodiscard]] QRectF previewRect() const;

    // Where it stands in the grid: its preview's size and the height its row's previews share.
    void place(const QRectF& card, QSizeF preview, double rowPreviewHeight, const DesignGrid::Spacing& spacing);
    // The model's preview, faded in when it is new.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignChoice& choice_;
    std::int64_t index_;
    QString caption_;
    QImage image_;
    QSizeF preview_;
    double rowPreviewHeight_ = 0;
    DesignGrid::Spacing spacing_;
    QVariantAnimation fade_;
};

class DesignChoiceView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumSheet{860, 560};
    static constexpr QSize idealSheet{1080, 720};

    // The sheet over the studio window: the view sizes the sheet it is shown in.
    DesignChoiceView(StudioSession& session, std::shared_ptr<DesignChoice> choice,
                     const DesignGrid::Spacing& spacing = {}, QWidget* parent = nullptr);

    // The maker the studio window's table of views takes.
    [[nodiscard]] static QWidget* makeSheet(StudioSession& session, std::shared_ptr<DesignChoice> choice,
                                            StudioSheet& sheet);

    [[nodiscard]] DesignChoice& choice() const { return *choice_; }
    [[nodiscard]] const DesignGrid& grid() const { return grid_; }
    [[nodiscard]] const std::vector<DesignCard*>& cards() const { return cards_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] QPushButton* useButton() const;
    [[nodiscard]] QWidget* gridArea() const { return area_; }
    // What the grid area shows without designs: waiting or the failure.
    [[nodiscard]] QWidget* waiting() const { return waiting_; }
    [[nodiscard]] QWidget* failed() const { return failed_; }
    [[nodiscard]] QLabel* failureText() const { return failureText_; }
    [[nodiscard]] QWidget* noticeRow() const { return noticeRow_; }
    [[nodiscard]] QLabel* noticeText() const { return noticeText_; }
    [[nodiscard]] BusySpinner* applyingSpinner() const { return applyingSpinner_; }

    [[nodiscard]] QSize minimumSizeHint() const override { return minimumSheet; }
    [[nodiscard]] QSize sizeHint() const override { return idealSheet; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildCards();
    void layOutGrid();
    void follow();
    void cancel();
    void use();

    StudioSession& session_;
    std::shared_ptr<DesignChoice> choice_;
    DesignGrid::Spacing spacing_;
    DesignGrid grid_;
    QWidget* area_ = nullptr;
    QWidget* waiting_ = nullptr;
    QWidget* failed_ = nullptr;
    QLabel* failureText_ = nullptr;
    std::vector<DesignCard*> cards_;
    QWidget* noticeRow_ = nullptr;
    QLabel* noticeText_ = nullptr;
    BusySpinner* applyingSpinner_ = nullptr;
    QPushButton* cancel_ = nullptr;
    StudioFilledButton* use_ = nullptr;
    bool focusedOnce_ = false;
};

}  // namespace rirazovar
