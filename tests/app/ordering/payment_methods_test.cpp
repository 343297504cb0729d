#include "app/ordering/payment_methods.h"

#include <QAccessible>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/look/studio_fonts.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

class PaymentMethodsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void acceptsTheShopsMethodsInOrder();
    void wrapsTheLastChipOntoALineBelow();
    void readsEachChipByItsTitle();
};

void PaymentMethodsTest::acceptsTheShopsMethodsInOrder()
{
    const struct {
        const char* id;
        const char* symbol;
        QString title;
        QString german;
    } expected[] = {
        {"card", "creditcard", u"Card"_s, u"Karte"_s},
        {"ideal", "building.columns", u"iDEAL | Wero"_s, u"iDEAL | Wero"_s},
        {"bancontact", "creditcard", u"Bancontact"_s, u"Bancontact"_s},
        {"google_pay", "smartphone", u"Google Pay"_s, u"Google Pay"_s},
    };
    const auto& methods = PaymentMethod::all();
    QCOMPARE(methods.size(), std::size(expected));
    for (std::size_t index = 0; index < methods.size(); ++index) {
        QCOMPARE(methods[index].id, std::string(expected[index].id));
        QCOMPARE(methods[index].symbol, std::string(expected[index].symbol));
        QCOMPARE(methods[index].title(), expected[index].title);
    }
    // Only "Card" is a word of the interface; brands keep their names.
    installInterfaceLanguage("de");
    for (std::size_t index = 0; index < methods.size(); ++index)
        QCOMPARE(methods[index].title(), expected[index].german);
}

void PaymentMethodsTest::wrapsTheLastChipOntoALineBelow()
{
    auto* trailing = new QWidget;
    trailing->setFixedSize(40, 10);
    PaymentMethodLabels row(trailing);
    const auto& chips = row.chips();
    QCOMPARE(chips.size(), PaymentMethod::all().size());
    for (PaymentMethodChip* chip : chips) {
        QCOMPARE(chip->font(), PlatformText::callout());
        // Its title and icon, 7 points on either side and 2 above and below.
        QCOMPARE(chip->sizeHint().height(), chip->fontMetrics().height() + 4);
        QVERIFY(chip->sizeHint().width() > chip->fontMetrics().horizontalAdvance(chip->method().title()) + 14);
    }

    // Everything fits on one line of its own width, chips first and the trailing view last, 6 apart.
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const int oneLine = row.sizeHint().width();
    row.resize(oneLine, row.heightForWidth(oneLine));
    int x = 0;
    for (PaymentMethodChip* chip : chips) {
        QCOMPARE(chip->geometry().topLeft(), QPoint(x, 0));
        QCOMPARE(chip->size(), chip->sizeHint());
        x += chip->width() + PaymentMethodLabels::spacing;
    }
    QCOMPARE(trailing->geometry().topLeft(), QPoint(x, 0));
    QCOMPARE(x + trailing->width(), oneLine);

    // One point less moves the last item to a second line, 6 points below the first.
    row.resize(oneLine - 1, row.heightForWidth(oneLine - 1));
    QCOMPARE(trailing->geometry().topLeft(), QPoint(0, chips[0]->height() + 6));
    QCOMPARE(chips.back()->geometry().top(), 0);

    // Without a trailing view the chips alone: one point less than their line moves the last chip down.
    PaymentMethodLabels chipsOnly;
    chipsOnly.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chipsOnly));
    const int chipsLine = chipsOnly.sizeHint().width();
    chipsOnly.resize(chipsLine - 1, chipsOnly.heightForWidth(chipsLine - 1));
    QCOMPARE(chipsOnly.chips().back()->geometry().topLeft(), QPoint(0, chipsOnly.chips()[0]->height() + 6));
    QCOMPARE(chipsOnly.heightForWidth(chipsLine - 1), 2 * chipsOnly.chips()[0]->height() + 6);
    // A chip wider than the row stands on a line of its own at its full width.
    chipsOnly.resize(20, chipsOnly.heightForWidth(20));
    for (PaymentMethodChip* chip : chipsOnly.chips()) {
        QCOMPARE(chip->x(), 0);
        QCOMPARE(chip->size(), chip->sizeHint());
    }
}

void PaymentMethodsTest::readsEachChipByItsTitle()
{
    PaymentMethodLabels row;
    QCOMPARE(row.accessibleName(), u"Payment methods"_s);
    for (PaymentMethodChip* chip : row.chips()) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chip);
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), chip->method().title());
        QCOMPARE(element->childCount(), 0);
    }
}

RIRAZOVAR_QT_TEST(PaymentMethodsTest)

}  // namespace rirazovar

#include "payment_methods_test.moc"
