#pragma once
// The end of the sidebar's sections: the "More options" row, which opens and closes the group under
// it (the chevron turning to point down, the subtitle saying what the group holds while it is closed),
// and the group: the paper size block where the shop's sizes differ between the two paper systems, and
// the Favorites block, which tells how many of the subject's photos are favourites in Photos and how
// many of them the mosaic shows, and reads the favourites from Photos again. Whether the group is open
// is the sidebar's to keep; the row asks for the change.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>

#include "app/studio/button_look.h"

class QGraphicsOpacityEffect;

namespace rirazovar {

class PaperSizeBlock;
class SidebarGlyph;
class StudioSession;

class MoreOptionsRow : public ContentButton {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int chevronWidth = 12;
    static constexpr double chevronPoints = 10;

    explicit MoreOptionsRow(QWidget* parent = nullptr);

    [[nodiscard]] SidebarGlyph& chevron() const { return *chevron_; }
    [[nodiscard]] QLabel& title() const { return *title_; }
    [[nodiscard]] QLabel& subtitle() const { return *subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarGlyph* chevron_;
    QLabel* title_;
    QLabel* subtitle_;
};

class FavoritesBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    explicit FavoritesBlock(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] QLabel& label() const { return *label_; }
    [[nodiscard]] QLabel& line() const { return *line_; }
    [[nodiscard]] QPushButton& updateButton() const { return *update_; }

private:
    void follow();

    StudioSession& session_;
    QLabel* label_;
    QLabel* line_;
    QPushButton* update_;
};

class MoreOptions : public QWidget {
    Q_OBJECT
public:
    static constexpr int groupIndent = 18;
    static constexpr int groupGap = 10;  // between the row and the open group
    static constexpr int groupSpacing = 20;
    static constexpr int animationMilliseconds = 150;

    explicit MoreOptions(StudioSession& session, bool open, QWidget* parent = nullptr);

    [[nodiscard]] bool isOpen() const { return open_; }
    // Opens or closes the group, turning the chevron and fading the group in or out over 0.15 s.
    void setOpen(bool open);

    [[nodiscard]] MoreOptionsRow& row() const { return *row_; }
    [[nodiscard]] QWidget& group() const { return *group_; }
    // The paper size block; none where the two paper systems offer the same sizes.
    [[nodiscard]] PaperSizeBlock* paperSize() const { return paperSize_; }
    [[nodiscard]] FavoritesBlock& favorites() const { return *favorites_; }
    // The animation of the last change, for tests to wait for.
    [[nodiscard]] const QVariantAnimation& animation() const { return animation_; }

signals:
    // The row was pressed: the sidebar flips the group.
    void flipRequested();

private:
    void follow();
    // The chevron and the group at a point of the change, from 0 (as it was) to 1 (as it is now).
    void showProgress(double progress);

    StudioSession& session_;
    bool open_;
    MoreOptionsRow* row_;
    QWidget* group_;
    PaperSizeBlock* paperSize_ = nullptr;
    FavoritesBlock* favorites_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation animation_;
};

}  // namespace rirazovar
