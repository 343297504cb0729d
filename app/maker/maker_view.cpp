#include "app/maker/maker_view.h"

#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/maker/maker_bar.h"
#include "app/maker/maker_divider.h"
#include "app/maker/maker_heading.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_preview_pane.h"
#include "app/maker/maker_step_content.h"
#include "app/maker/maker_step_list.h"
#include "app/studio/studio_divider.h"

namespace rirazovar {

namespace {

// The area right of the step list: the page column and the preview beside it, the preview as wide as
// paneWidth gives for the area's width.
class MakerReader : public QWidget {
public:
    MakerReader(QWidget* page, QWidget* pane, QWidget* parent) : QWidget(parent), page_(page), pane_(pane)
    {
        page_->setParent(this);
        pane_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int w = width();
        const int pane = static_cast<int>(std::lround(MakerView::paneWidth(w)));
        page_->setGeometry(0, 0, w - pane, height());
        pane_->setGeometry(w - pane, 0, pane, height());
        pane_->setVisible(pane > 0);
    }

private:
    QWidget* page_;
    QWidget* pane_;
};

// The page column inside its scroll area. A layout that wraps (the pages' flows) is at its tallest at its
// narrowest, and the scroll area would take that height as the least the page needs at any width: the
// column asks only for its width, and the scroll area gives it the height its width needs.
class MakerPageColumn : public QWidget {
public:
    using QWidget::QWidget;
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        return layout() != nullptr ? QSize(layout()->minimumSize().width(), 0) : QSize();
    }
};

}  // namespace

double MakerView::paneWidth(double readerWidth)
{
    return std::max(0.0, std::min(readerWidth - pageColumn, 0.6 * (readerWidth + MakerStepList::columnWidth)));
}

MakerView::MakerView(MakerStudio& studio, MakerModel& maker, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      maker_(maker),
      stepList_(new MakerStepList(maker.step(), maker.reached(),
                                  [this](MakerStep step) { maker_.move(step); }, this)),
      heading_(new MakerHeading(maker.step())),
      content_(new MakerStepContent(maker)),
      bar_(new MakerBar(maker.step(), maker.reason(), [this] { maker_.back(); }, [this] { maker_.next(); }, this)),
      pane_(new MakerPreviewPane(studio, maker)),
      scroller_(new QScrollArea)
{
    // The window holds the keyboard focus until a control takes it, so that no control gets it only
    // because the window became active; Return and Esc reach the bar's shortcuts from anywhere in it.
    setFocusPolicy(Qt::TabFocus);

    // The page column: the heading and, 18 points below, the step's page.
    auto* page = new MakerPageColumn;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(32, 28, 32, 24);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(heading_);
    pageColumn->addSpacing(18);
    pageColumn->addWidget(content_);
    pageColumn->addStretch(1);
    scroller_->setWidget(page);
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);

    auto* working = new QWidget(this);
    auto* row = new QHBoxLayout(working);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(stepList_);
    row->addWidget(makerVerticalDivider(working));
    row->addWidget(new MakerReader(scroller_, pane_, working), 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(working, 1);
    column->addWidget(new StudioDivider(this));
    column->addWidget(bar_);

    connect(&maker_, &MakerModel::stepChanged, this, &MakerView::follow);
    connect(&maker_, &MakerModel::reachedChanged, this, &MakerView::follow);
    connect(&maker_, &MakerModel::reasonChanged, this, [this] { bar_->setReason(maker_.reason()); });
    setFocus();
}

void MakerView::follow()
{
    stepList_->setSteps(maker_.step(), maker_.reached());
    heading_->setStep(maker_.step());
    bar_->setStep(maker_.step());
    scroller_->verticalScrollBar()->setValue(0);
}

}  // namespace rirazovar
