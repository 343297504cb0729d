#include "app/base/print_order_sheet.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PrintOrderSheetTest : public QObject {
    Q_OBJECT

private slots:
    void namesTheFrames();
};

void PrintOrderSheetTest::namesTheFrames()
{
    const std::vector<std::pair<QString, QString>> cases{
        {"none", "No frame"}, {"black", "Black"}, {"white", "White"}, {"oak", "Natural wood look"},
        // Any other id as it is, also the names themselves and other spellings.
        {"Oak", "Oak"}, {"walnut", "walnut"}, {"", ""}, {"No frame", "No frame"}, {" black", " black"},
    };
    for (const auto& [frame, name] : cases)
        QVERIFY2(PrintOrderSheet::frameName(frame) == name, qPrintable(frame));
}

RIRAZOVAR_QT_TEST(PrintOrderSheetTest)

}  // namespace rirazovar

#include "print_order_sheet_test.moc"
