#pragma once
// A test class whose tests each start in English and the light appearance, in the studio's palette; the
// desktop's appearance comes back when the class ends. QtTest runs these slots for the class that derives
// from it (unless it has its own of the same name).
#include <QObject>

namespace rirazovar::testing {

class StudioTestCase : public QObject {
    Q_OBJECT
protected:
    // English and the light appearance, as each test starts.
    static void startInEnglishAndLight();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
};

}  // namespace rirazovar::testing
