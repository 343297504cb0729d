#pragma once
// The maker's window for a chosen subject: the column of steps at the left, the page of the step on
// screen under its heading (scrolling when long), the live preview at the right, and the bar with Back
// and Next at the foot. It keeps no state of its own: everything comes from the maker, and every click
// or key goes back to it as a step move, Back or Next. Esc and Ctrl+[ go back, Return goes on, also
// from inside a page's text field.
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "app/maker/maker_studio.h"

namespace rirazovar {

class MakerBar;
class MakerHeading;
class MakerModel;
class MakerPreviewPane;
class MakerStepContent;
class MakerStepList;

class MakerView : public QWidget {
    Q_OBJECT
public:
    // The narrowest page column beside the preview.
    static constexpr double pageColumn = 420;

    // The preview's width in a reader W points wide (the window less the step list and its divider):
    // the page column keeps at least 420 points, and otherwise the pane takes 60 % of the list and the
    // reader together; never below 0.
    [[nodiscard]] static double paneWidth(double readerWidth);

    // The studio and the maker outlive the view.
    MakerView(MakerStudio& studio, MakerModel& maker, QWidget* parent = nullptr);

    [[nodiscard]] MakerModel& maker() const { return maker_; }
    [[nodiscard]] MakerStepList& stepList() const { return *stepList_; }
    [[nodiscard]] MakerHeading& heading() const { return *heading_; }
    [[nodiscard]] MakerStepContent& content() const { return *content_; }
    [[nodiscard]] MakerBar& bar() const { return *bar_; }
    [[nodiscard]] MakerPreviewPane& pane() const { return *pane_; }
    [[nodiscard]] QScrollArea& pageScroller() const { return *scroller_; }

private:
    void follow();

    MakerStudio& studio_;
    MakerModel& maker_;
    MakerStepList* stepList_;
    MakerHeading* heading_;
    MakerStepContent* content_;
    MakerBar* bar_;
    MakerPreviewPane* pane_;
    QScrollArea* scroller_;
};

}  // namespace rirazovar
