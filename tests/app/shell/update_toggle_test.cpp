#include "app/shell/update_toggle.h"

#include <QTest>

#include "app/base/interface_language.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// A framework's controller with its setting in memory.
class RecordingController : public UpdateController {
public:
    explicit RecordingController(bool on) : on_(on) {}
    [[nodiscard]] bool automaticallyUpdates() const override { return on_; }
    void setAutomaticallyUpdates(bool on) override
    {
        on_ = on;
        ++writes_;
    }
    void checkForUpdates() override {}

    bool on_;
    int writes_ = 0;
};

}  // namespace

class UpdateToggleTest : public QObject {
    Q_OBJECT
private slots:
    void noBuildUpdatesItself();
    void theToggleWritesTheControllersSetting();
};

void UpdateToggleTest::noBuildUpdatesItself()
{
    installInterfaceLanguage("en");
    QVERIFY(!updatesAllowed());
    QCOMPARE(updateController(), nullptr);
    QCOMPARE(updateController(), updateController());

    UpdateToggle toggle;
    QCOMPARE(toggle.text(), QString("Install Updates Automatically"));
    QVERIFY(toggle.isCheckable());
    QVERIFY(!toggle.isChecked());
    QVERIFY(!toggle.isEnabled());
}

void UpdateToggleTest::theToggleWritesTheControllersSetting()
{
    RecordingController controller(true);
    UpdateToggle toggle(nullptr, &controller);
    QVERIFY(toggle.isChecked());
    QVERIFY(toggle.isEnabled());
    QCOMPARE(controller.writes_, 0);

    toggle.trigger();
    QVERIFY(!toggle.isChecked());
    QCOMPARE(controller.on_, false);
    QCOMPARE(controller.writes_, 1);
}

RIRAZOVAR_QT_TEST(UpdateToggleTest)

}  // namespace rirazovar

#include "update_toggle_test.moc"
