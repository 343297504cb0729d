#include "app/session/print_orders.h"

#include <QTest>
#include <filesystem>
#include <fstream>

#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

class PrintOrdersTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheArrayOrNothing();
};

void PrintOrdersTest::readsTheArrayOrNothing()
{
    testing::TemporaryFolder data;
    const auto orders = data / "print-orders.json";
    QVERIFY(readPrintOrders(data.path()).empty());

    std::ofstream(orders) << R"([{"checkout_id": "a"}, {"checkout_id": "b"}, 3])";
    const JSON::Array newest = readPrintOrders(data.path());
    QCOMPARE(newest.size(), std::size_t{3});
    QVERIFY(newest[0] == JSON(3));
    QVERIFY(newest[2] == JSON::object({{"checkout_id", "a"}}));
    const JSON::Array inFile = readPrintOrders(data.path(), PrintOrderSequence::fileOrder);
    QVERIFY(inFile[0] == JSON::object({{"checkout_id", "a"}}));

    for (const char* text : {R"({"checkout_id": "a"})", "[{", "", "\"orders\""}) {
        std::ofstream(orders) << text;
        QVERIFY2(readPrintOrders(data.path()).empty(), text);
    }
    std::filesystem::remove(orders);
    std::filesystem::create_directory(orders);
    QVERIFY(readPrintOrders(data.path()).empty());
}

RIRAZOVAR_QT_TEST(PrintOrdersTest)

}  // namespace rirazovar

#include "print_orders_test.moc"
