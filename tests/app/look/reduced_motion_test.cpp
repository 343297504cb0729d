#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "app/look/reduced_motion.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class ReducedMotionTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheDesktopsSettings()
    {
        const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
        const struct {
            const char* name;
            QVariant value;
            std::optional<bool> reduced;
        } motion[] = {
            {"1 reduces", QVariant(1u), true},
            {"0 does not", QVariant(0), false},
            {"wrapped twice", wrapped, true},
            {"2 says nothing", QVariant(2u), std::nullopt},
            {"a text says nothing", QVariant(QStringLiteral("1")), std::nullopt},
            {"a truth value says nothing", QVariant(true), std::nullopt},
            {"nothing", QVariant(), std::nullopt},
        };
        for (const auto& test : motion)
            QVERIFY2(ReducedMotion::reducedFromMotionSetting(test.value) == test.reduced, test.name);

        QCOMPARE(ReducedMotion::reducedFromAnimationSwitch(QVariant(false)), std::optional<bool>(true));
        QCOMPARE(ReducedMotion::reducedFromAnimationSwitch(QVariant::fromValue(QDBusVariant(QVariant(true)))),
                 std::optional<bool>(false));
        QCOMPARE(ReducedMotion::reducedFromAnimationSwitch(QVariant(0)), std::optional<bool>());
    }

    void withoutADesktopThereIsMotion()
    {
        // A bus that is not connected: nothing is asked, nothing reduces until told.
        ReducedMotion motion(QDBusConnection(QStringLiteral("no-such-bus")));
        QVERIFY(!motion.isReduced());
        QSignalSpy changed(&motion, &ReducedMotion::changed);
        motion.setOverride(true);
        QVERIFY(motion.isReduced());
        motion.setOverride(std::nullopt);
        QVERIFY(!motion.isReduced());
        QCOMPARE(changed.count(), 2);
    }
};

RIRAZOVAR_QT_TEST(ReducedMotionTest)

}  // namespace rirazovar

#include "reduced_motion_test.moc"
