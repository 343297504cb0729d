#include "app/look/sheet_scroll_view.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

QWidget* contentOf(int height)
{
    auto* content = new QWidget;
    content->setFixedHeight(height);
    return content;
}

}  // namespace

class SheetScrollViewTest : public QObject {
    Q_OBJECT
private slots:
    void takesTheContentsHeightUpToItsMaximum();
    void followsAContentThatGrows();
    void isAsTallAsTheFirstGuessUntilShown();
    void aWindowThatFollowsTakesTheViewsHeight();
};

void SheetScrollViewTest::takesTheContentsHeightUpToItsMaximum()
{
    // The content's height counts the 2 points of space above and below it.
    const struct {
        int content;
        int maxHeight;
        int height;
        int scrolls;  // how far the view scrolls
    } cases[] = {{200, 500, 204, 0}, {900, 500, 500, 404}, {496, 500, 500, 0}, {200, 0, 0, 204}};
    for (const auto& c : cases) {
        QWidget sheet;
        auto* layout = new QVBoxLayout(&sheet);
        auto* view = new SheetScrollView(c.maxHeight, contentOf(c.content));
        layout->addWidget(view);
        sheet.resize(400, 1000);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString name = QString("%1 of at most %2").arg(c.content).arg(c.maxHeight);
        QTRY_COMPARE(view->contentHeight(), c.content + 4);
        QVERIFY2(view->height() == c.height, qPrintable(name + ": " + QString::number(view->height())));
        QVERIFY2(view->verticalScrollBar()->maximum() == c.scrolls, qPrintable(name));
        // The content spans the view's width.
        QTRY_COMPARE(view->content()->width(), view->viewport()->width() - 4);
    }
}

void SheetScrollViewTest::followsAContentThatGrows()
{
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* content = contentOf(200);
    auto* view = new SheetScrollView(500, content);
    layout->addWidget(view);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTRY_COMPARE(view->height(), 204);
    content->setFixedHeight(300);
    QTRY_COMPARE(view->height(), 304);
    content->setFixedHeight(700);
    QTRY_COMPARE(view->height(), 500);
    QTRY_COMPARE(view->verticalScrollBar()->maximum(), 204);
    content->setFixedHeight(100);
    QTRY_COMPARE(view->height(), 104);
}

void SheetScrollViewTest::isAsTallAsTheFirstGuessUntilShown()
{
    SheetScrollView tall(600, contentOf(100));
    QCOMPARE(tall.contentHeight(), 480);
    QCOMPARE(tall.height(), 480);
    SheetScrollView low(300, contentOf(100));
    QCOMPARE(low.height(), 300);
}

void SheetScrollViewTest::aWindowThatFollowsTakesTheViewsHeight()
{
    // A window that does not follow keeps the room of the first guess; one that does shrinks and grows
    // with its content.
    for (const bool follows : {false, true}) {
        QWidget sheet;
        auto* layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = contentOf(100);
        auto* view = new SheetScrollView(500, content);
        view->setWindowFollows(follows);
        layout->addWidget(view);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_COMPARE(view->height(), 104);
        QTest::qWait(20);
        QCOMPARE(sheet.height() == 104, follows);
        content->setFixedHeight(300);
        QTRY_COMPARE(view->height(), 304);
        if (follows)
            QTRY_COMPARE(sheet.height(), 304);
    }
}

RIRAZOVAR_QT_TEST(SheetScrollViewTest)

}  // namespace rirazovar

#include "sheet_scroll_view_test.moc"
