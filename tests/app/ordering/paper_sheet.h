#pragma once
// A sheet on the studio's paper for the order form's pieces to be pictured on, in the appearance in use.
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"

namespace rirazovar::testing {

class PaperSheet : public QWidget {
public:
    explicit PaperSheet(int margin = 16)
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, StudioPalette::paper.resolved(Appearance::shared().isDark()));
        setPalette(colours);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(margin, margin, margin, margin);
        column_->setSpacing(16);
        column_->addStretch();
    }

    // Adds the widget below the others, `width` points wide when one is given.
    template <typename View>
    View* add(View* view, int width = 0)
    {
        if (width > 0)
            view->setFixedWidth(width);
        column_->insertWidget(column_->count() - 1, view, 0, Qt::AlignLeft);
        return view;
    }

private:
    QVBoxLayout* column_ = nullptr;
};

}  // namespace rirazovar::testing
