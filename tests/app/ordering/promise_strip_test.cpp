#include "app/ordering/promise_strip.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/payment_methods.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/app/ordering/paper_sheet.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

class PromiseStripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void init()
    {
        Appearance::shared().setOverride(false);
        Catalog::setRaw(JSON::object(
            {{"print", JSON::object({{"launch_countries", JSON::array({"NL", "BE", "DE", "FR", "US"})}})}}));
    }
    void cleanup()
    {
        installInterfaceLanguage("en");
        Catalog::setRaw(std::nullopt);
    }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }
    void promisesDeliveryAndThePrintFileOnly();
    void takesAsManyColumnsAsFit();
    void standsSideBySideFromTwoColumnsWide();
    void readsEachPromiseAsOne();
    void picturesThePromisesAndPaymentMethods();
};

void PromiseStripTest::promisesDeliveryAndThePrintFileOnly()
{
    const std::vector<PromiseStrip::Item> items = PromiseStrip::items();
    QCOMPARE(items.size(), std::size_t(2));
    QCOMPARE(items[0], (PromiseStrip::Item{"house", "Delivered to your door", "in NL, BE, DE, FR and the US",
                                           u"Netherlands, Belgium, Germany, France and United States"_s}));
    QCOMPARE(items[1], (PromiseStrip::Item{"lock", "Only the print file goes to our print partner",
                                           u"Only after you pay. You don\u2019t need an account."_s, std::nullopt}));

    // Made anew each time: they follow the catalogue and the language.
    Catalog::setRaw(JSON::object({{"print", JSON::object({{"launch_countries", JSON::array({"DE"})}})}}));
    installInterfaceLanguage("de");
    const std::vector<PromiseStrip::Item> german = PromiseStrip::items();
    QCOMPARE(german[0].title, u"Bis an deine Haustür geliefert"_s);
    QCOMPARE(german[0].text, u"in DE"_s);
    QCOMPARE(german[0].spoken, std::optional<QString>(u"Deutschland"_s));
}

void PromiseStripTest::takesAsManyColumnsAsFit()
{
    const struct {
        int width;
        int columns;
    } cases[] = {{0, 1}, {209, 1}, {210, 1}, {435, 1}, {436, 2}, {661, 2}, {662, 3}};
    for (const auto& c : cases)
        QVERIFY2(PromiseStrip::columns(c.width) == c.columns, qPrintable(QString::number(c.width)));
}

void PromiseStripTest::standsSideBySideFromTwoColumnsWide()
{
    PromiseStrip strip;
    QCOMPARE(strip.cells().size(), std::size_t(2));
    QCOMPARE(strip.sizeHint().width(), 436);

    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.resize(436, strip.heightForWidth(436));
    const QRect first = strip.cells()[0]->geometry();
    const QRect second = strip.cells()[1]->geometry();
    QCOMPARE(first.topLeft(), QPoint(0, 0));
    QCOMPARE(second.topLeft(), QPoint(226, 0));
    QCOMPARE(first.width(), 210);
    QCOMPARE(second.width(), 210);
    QCOMPARE(strip.heightForWidth(436), std::max(first.height(), second.height()));

    // One point narrower: one column, the second promise 12 points below the first, each as high as
    // its text needs at that width (never cut short).
    strip.resize(435, strip.heightForWidth(435));
    const QRect top = strip.cells()[0]->geometry();
    const QRect below = strip.cells()[1]->geometry();
    QCOMPARE(top.topLeft(), QPoint(0, 0));
    QCOMPARE(top.width(), 435);
    QCOMPARE(below.topLeft(), QPoint(0, top.height() + 12));
    QCOMPARE(top.height(), strip.cells()[0]->heightForWidth(435));
    QCOMPARE(strip.heightForWidth(435), below.bottom() + 1);
    // A narrow column wraps the lines, and grows.
    QVERIFY(strip.heightForWidth(200) > strip.heightForWidth(435));
}

void PromiseStripTest::readsEachPromiseAsOne()
{
    PromiseStrip strip;
    QCOMPARE(strip.accessibleName(), u"Our promises"_s);
    // The first promise is read with the countries' names, not their codes.
    QCOMPARE(strip.cells()[0]->accessibleName(),
             u"Delivered to your door, Netherlands, Belgium, Germany, France and United States"_s);
    QCOMPARE(strip.cells()[1]->accessibleName(),
             u"Only the print file goes to our print partner, Only after you pay. You don\u2019t need an account."_s);
    // Each is one element: the texts inside are not read again.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&strip);
    QVERIFY(grid);
    QCOMPARE(grid->childCount(), 2);
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface* cell = grid->child(index);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), strip.cells()[static_cast<std::size_t>(index)]->accessibleName());
        QCOMPARE(cell->childCount(), 0);
        QCOMPARE(strip.cells()[static_cast<std::size_t>(index)]->findChildren<QLabel*>().size(), 2);
    }
}

void PromiseStripTest::picturesThePromisesAndPaymentMethods()
{
    const struct {
        const char* language;
        bool dark;
    } looks[] = {{"en", false}, {"de", false}, {"en", true}};
    for (const auto& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        // With the shop's own delivery countries.
        Catalog::setRaw(Catalog::load({appResourcesFolder() / "catalog.json"}));
        for (const int width : {340, 560}) {
            testing::PaperSheet sheet;
            sheet.add(new PromiseStrip, width);
            sheet.add(new PaymentMethodLabels, width);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            const QString name = u"promise-strip-%1-%2%3"_s.arg(width < 436 ? "narrow" : "wide", look.language,
                                                                  look.dark ? "-dark" : "");
            testing::saveScreenshot(sheet, name);
        }
    }
}

RIRAZOVAR_QT_TEST(PromiseStripTest)

}  // namespace rirazovar

#include "promise_strip_test.moc"
