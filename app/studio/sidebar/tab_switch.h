#pragma once
// The sidebar's switch between the window's tabs: one segment per tab in a row across the whole width,
// the tab shown filled in the studio's blue. The friends' tab counts the uploads waiting for review
// ("Friends · 3"). A press on a segment asks for its tab; the window's tab decides which one is shown.
#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

class TabSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 6;

    explicit TabSwitch(QWidget* parent = nullptr);

    // What a segment reads: the tab's title, for the friends' tab with " · " and the number of uploads
    // waiting for review when there is at least one.
    [[nodiscard]] static QString segmentLabel(StudioTab tab, std::int64_t stagedUploads);

    [[nodiscard]] StudioTab tab() const { return tab_; }
    // Shows the tab as the chosen one; tells nobody.
    void setTab(StudioTab tab);
    void setStagedUploads(std::int64_t count);

    [[nodiscard]] QAbstractButton& segment(StudioTab tab) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // The user pressed the segment of another tab.
    void tabChosen(StudioTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSegments();

    std::vector<QAbstractButton*> segments_;  // in the order of the tabs
    StudioTab tab_ = StudioTab::mosaic;
    std::int64_t stagedUploads_ = 0;
};

}  // namespace rirazovar
