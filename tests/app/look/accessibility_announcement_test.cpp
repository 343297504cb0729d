#include "app/look/accessibility_announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

struct Alert {
    QObject* object = nullptr;
    QString text;
};
std::vector<Alert> alerts;

void recordAlerts(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Alert)
        alerts.push_back({event->object(), event->accessibleInterface()->text(QAccessible::Name)});
}

QLabel* announcementLabel(QWidget& window) { return window.findChild<QLabel*>("accessibilityAnnouncement"); }

}  // namespace

// Qt hands accessibility events on only while a bridge to assistive technology is active, which the
// offscreen platform never is: the alerts themselves are checked where one is (a desktop with a
// screen reader's bus); everywhere the label that carries them is.
class AccessibilityAnnouncementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { previous_ = QAccessible::installUpdateHandler(&recordAlerts); }
    void cleanupTestCase() { QAccessible::installUpdateHandler(previous_); }
    void init() { alerts.clear(); }
    void nothingWithoutAMainWindow();
    void theMainWindowsLabelCarriesTheText();

private:
    QAccessible::UpdateHandler previous_ = nullptr;
};

void AccessibilityAnnouncementTest::nothingWithoutAMainWindow()
{
    QWidget notMain;
    notMain.show();
    postAccessibilityAnnouncement("Saved");
    QVERIFY(alerts.empty());
    QVERIFY(!announcementLabel(notMain));
}

void AccessibilityAnnouncementTest::theMainWindowsLabelCarriesTheText()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    postAccessibilityAnnouncement("Saved “Anna turns 40”");
    QLabel* label = announcementLabel(window);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &window);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), QString("Saved “Anna turns 40”"));
    QCOMPARE(label->size(), QSize(0, 0));

    postAccessibilityAnnouncement("Print file ready");
    QCOMPARE(window.findChildren<QLabel*>("accessibilityAnnouncement").size(), 1);  // one label a window
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), QString("Print file ready"));

    if (QAccessible::isActive()) {
        QCOMPARE(alerts.size(), std::size_t(2));
        QCOMPARE(alerts[0].object, label);
        QCOMPARE(alerts[1].text, QString("Print file ready"));
    }
}

RIRAZOVAR_QT_TEST(AccessibilityAnnouncementTest)

}  // namespace rirazovar

#include "accessibility_announcement_test.moc"
