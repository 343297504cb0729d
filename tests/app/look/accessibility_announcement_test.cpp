#include "app/look/accessibility_announcement.h"

#include <QAccessible>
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

}  // namespace

class AccessibilityAnnouncementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&recordAlerts);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(previous_); }
    void init() { alerts.clear(); }
    void nothingWithoutAMainWindow();
    void theMainWindowsLabelRaisesTheAlert();

private:
    QAccessible::UpdateHandler previous_ = nullptr;
};

void AccessibilityAnnouncementTest::nothingWithoutAMainWindow()
{
    QWidget notMain;
    notMain.show();
    postAccessibilityAnnouncement("Saved");
    QVERIFY(alerts.empty());
}

void AccessibilityAnnouncementTest::theMainWindowsLabelRaisesTheAlert()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    postAccessibilityAnnouncement("Saved “Anna turns 40”");
    postAccessibilityAnnouncement("Print file ready");
    QCOMPARE(alerts.size(), std::size_t(2));
    auto* label = qobject_cast<QLabel*>(alerts[0].object);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &window);
    QCOMPARE(alerts[0].text, QString("Saved “Anna turns 40”"));
    QCOMPARE(alerts[1].object, alerts[0].object);  // one label a window
    QCOMPARE(alerts[1].text, QString("Print file ready"));
    QCOMPARE(label->size(), QSize(0, 0));
}

RIRAZOVAR_QT_TEST(AccessibilityAnnouncementTest)

}  // namespace rirazovar

#include "accessibility_announcement_test.moc"
