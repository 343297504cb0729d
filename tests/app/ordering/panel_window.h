#pragma once
// The order panel's view in a window of the studio's paper, as the storefront shows it, for the tests of
// its sections: shown, fitted to what it shows, and pictured.
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "app/look/studio_palette.h"
#include "app/ordering/print_order_panel_view.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar::testing {

struct PanelWindow {
    static constexpr int width = 1120;
    static constexpr int margin = 24;

    QWidget window;
    PrintOrderPanelView* view;

    explicit PanelWindow(PrintOrderPanel& panel, QWidget* extra = nullptr)
    {
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(margin, margin, margin, margin);
        view = new PrintOrderPanelView(panel, extra, &window);
        layout->addWidget(view);
        window.resize(width, 900);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Fits the window to what it shows now, its wrapped lines at the window's width, then pictures it.
    void picture(const QString& name)
    {
        window.adjustSize();
        const int wrapped = window.hasHeightForWidth() ? window.heightForWidth(width) : 0;
        window.resize(width, std::max(window.sizeHint().height(), wrapped));
        QTest::qWait(50);
        saveScreenshot(window, name);
    }
};

}  // namespace rirazovar::testing
