#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/order_summary.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_label.h"
#include "app/ordering/checkout_section.h"
#include "app/ordering/delivery_address_section.h"
#include "app/ordering/order_details_section.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_panel_view.h"
#include "app/ordering/print_section_rows.h"
#include "app/ordering/terms_consent.h"
#include "app/studio/quiet_link.h"
#include "app/studio/sidebar/look_sections.h"
#include "app/studio/studio_sheet.h"
#include "tests/app/ordering/checkout_fixture.h"
#include "tests/app/ordering/panel_window.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using testing::Look;
using testing::looks;
using testing::lookName;
bool english(const Look& look) { return QLatin1String(look.language) == QLatin1String("en"); }

// Types into a field as a person does, and takes it all back.
void typeAndErase(QLineEdit& field, const QString& text)
{
    QTest::keyClicks(&field, text);
    for (qsizetype index = 0; index < text.size(); ++index)
        QTest::keyClick(&field, Qt::Key_Backspace);
}

}  // namespace

class OrderDetailsViewTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup() { startInEnglishAndLight(); }

    void showsWhatIsStillMissing();
    void opensTheDetailsByTheirLinks();
    void stepsTheCopiesFromOneToTen();
    void showsTheSummaryWithItsConsentsAndPays();
};

void OrderDetailsViewTest::showsWhatIsStillMissing()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::CheckoutFixture fixture;
        PrintOrderPanel& panel = fixture.make(Package::framed);
        panel.setAddress({QString(), u"Dam 1"_s, QString(), u"1012 JS"_s, u"Amsterdam"_s, QString(), QString()});
        testing::PanelWindow window(panel);
        QVERIFY(window.show());
        QVERIFY(testing::CheckoutFixture::loaded(panel));
        PrintOrderPanelView& view = *window.view;

        // What is ordered, and its size.
        QCOMPARE(view.packageHeader().title().plainText(), english(look) ? u"Framed artwork"_s : u"Gerahmtes Kunstwerk"_s);
        QCOMPARE(view.packageHeader().size().text(), u"50 × 70 cm"_s);
        QCOMPARE(view.copies().count().text(), u"1"_s);
        // The reason beside the disabled button, and as its tooltip and description.
        const QString reason = english(look) ? u"Fill in the name to deliver to."_s : u"Gib den Namen für die Lieferung ein."_s;
        PayRow& pay = view.payRow();
        QVERIFY(pay.reason().isVisible());
        QCOMPARE(pay.reason().text(), reason);
        QVERIFY(!pay.payButton().isEnabled());
        QCOMPARE(pay.payButton().toolTip(), reason);
        QCOMPARE(pay.payButton().accessibleDescription(), reason);
        QCOMPARE(pay.payButton().text(), panel.payTitle());
        // The summary stands with the price, its box not yet ticked.
        QVERIFY(view.summary().isVisible() && view.summary().summary());
        QVERIFY(!view.summary().approval().box().isChecked());
        for (const QLabel* label : view.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(u"Comes with"_s), qPrintable(label->text()));
        window.picture(u"print-order-form-reason-%1"_s.arg(lookName(look)));

        // Typing the name moves on to the next thing missing.
        QTest::keyClicks(&view.address().nameField(), u"Anna Jansen"_s);
        QCOMPARE(pay.reason().text(), panel.disabledReason().value_or(u"-"_s));
        QVERIFY(pay.reason().text() != reason);
        window.window.close();
    }
}

void OrderDetailsViewTest::opensTheDetailsByTheirLinks()
{
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.make(Package::printed);
    testing::PanelWindow window(panel);
    QVERIFY(window.show());
    OrderDetailsSection& details = window.view->details();
    QVERIFY(details.noteLink().isVisible() && details.supportLink().isVisible() && details.giftLink().isVisible());
    QVERIFY(!details.noteField().isVisible() && !details.supportNote().isVisible() && !details.giftCodeField().isVisible());
    // The three links side by side in the panel's column.
    QCOMPARE(details.noteLink().y(), details.giftLink().y());

    // A used link does not come back, even when its field is emptied again.
    QTest::mouseClick(&details.supportLink(), Qt::LeftButton);
    QVERIFY(details.supportNote().isVisible() && !details.supportLink().isVisible());
    typeAndErase(details.instructionsField(), u"Ring"_s);
    QVERIFY(panel.instructions().isEmpty());
    QVERIFY(details.supportNote().isVisible() && !details.supportLink().isVisible());
    QTest::mouseClick(&details.noteLink(), Qt::LeftButton);
    QTest::keyClicks(&details.noteField(), u"For Mum"_s);
    QCOMPARE(panel.note(), u"For Mum"_s);

    // The receipt's field only while the gift code is not blank; what was typed in it stays.
    QTest::mouseClick(&details.giftLink(), Qt::LeftButton);
    QVERIFY(details.giftCodeField().isVisible() && !details.emailField().isVisible());
    QVERIFY(!details.links().isVisible());
    QTest::keyClicks(&details.giftCodeField(), u"  "_s);
    QVERIFY(!details.emailField().isVisible());
    QTest::keyClicks(&details.giftCodeField(), u"G"_s);
    QVERIFY(details.emailField().isVisible());
    QVERIFY(!details.emailField().toolTip().isEmpty());
    QTest::keyClicks(&details.emailField(), u"anna@example.org"_s);
    details.giftCodeField().clear();
    emit details.giftCodeField().textEdited(QString());
    QVERIFY(!details.emailField().isVisible());
    QCOMPARE(panel.email(), u"anna@example.org"_s);
    window.picture(u"print-order-details-open-en"_s);
}

void OrderDetailsViewTest::stepsTheCopiesFromOneToTen()
{
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.make(Package::printed);
    testing::PanelWindow window(panel);
    QVERIFY(window.show());
    CopiesRow& row = window.view->copies();
    CopiesStepper& stepper = row.stepper();
    QCOMPARE(stepper.accessibleName(), u"Copies"_s);
    // The lower half at 1 takes nothing away.
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, QPoint(stepper.width() / 2, stepper.height() - 4));
    QCOMPARE(panel.copies(), 1);
    // The upper half adds one; the arrow keys step too; 10 is the most.
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, QPoint(stepper.width() / 2, 4));
    QCOMPARE(panel.copies(), 2);
    QCOMPARE(row.count().text(), u"2"_s);
    stepper.setFocus();
    for (int press = 0; press < 12; ++press)
        QTest::keyClick(&stepper, Qt::Key_Up);
    QCOMPARE(panel.copies(), 10);
    QCOMPARE(stepper.value(), 10);
    QCOMPARE(row.count().text(), u"10"_s);
    QTest::keyClick(&stepper, Qt::Key_Down);
    QCOMPARE(panel.copies(), 9);
    // The panel's own changes show in the row.
    panel.setCopies(3);
    QCOMPARE(stepper.value(), 3);
    QCOMPARE(row.count().text(), u"3"_s);
}

void OrderDetailsViewTest::showsTheSummaryWithItsConsentsAndPays()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::CheckoutFixture fixture;
        fixture.answerCheckouts(JSON::object({{"checkout_id", "co_1"}, {"url", "https://pay.example/co_1"}}));
        PrintOrderPanel& panel = fixture.make(Package::printed);
        panel.setAddress(testing::dutchAddress());
        panel.setCountry(u"NL"_s);
        testing::PanelWindow window(panel);
        QVERIFY(window.show());
        QVERIFY(testing::CheckoutFixture::loaded(panel));
        PrintOrderPanelView& view = *window.view;
        OrderSummarySection& summary = view.summary();

        // The line and the consents: the terms' own approval sentence, then the terms.
        QVERIFY(summary.summary() && summary.summary()->isVisible());
        QCOMPARE(summary.summary()->rows().size(), std::size_t(1));
        QVERIFY(!summary.summary()->hasTotal());
        QCOMPARE(summary.approval().text(), u"I approve the artwork."_s);
        QVERIFY(summary.returnsNote().isVisible());
        QVERIFY(summary.terms().checkbox().isVisible());
        QTest::mouseClick(&summary.terms().checkbox().box(), Qt::LeftButton);
        QTest::mouseClick(&summary.approval().box(), Qt::LeftButton);
        QVERIFY(panel.approved() && panel.contract().consent().accepted());

        // Nothing missing: the button names the total and can be pressed.
        PayRow& pay = view.payRow();
        QVERIFY(!pay.reason().isVisible());
        QVERIFY(pay.payButton().isEnabled());
        QVERIFY(pay.payButton().toolTip().isEmpty());
        const QString total = PrintOrderSheet::price(9400, u"EUR"_s);
        QCOMPARE(pay.payButton().text(), english(look) ? u"Pay %1"_s.arg(total) : u"%1 bezahlen"_s.arg(total));
        window.picture(u"print-order-summary-pay-%1"_s.arg(lookName(look)));

        // Another copy: the line says so.
        panel.setCopies(3);
        QVERIFY(QTest::qWaitFor([&] { return panel.quote().has_value(); }));
        QVERIFY(QTest::qWaitFor([&] {
            const auto labels = summary.summary()->findChildren<QLabel*>();
            return std::any_of(labels.begin(), labels.end(), [](const QLabel* label) { return label->text().startsWith(u"3 × "_s); });
        }));
        window.window.close();
    }
}

// The payment page that the paying stage shows runs in the browser, under Xvfb.
class OrderDetailsWebTest : public QObject {
    Q_OBJECT
private slots:
    // Each test skips on its own: a class skipped as a whole would end the program's later classes too.
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_ordering_order_details test).");
        installStudioPalette();
        installInterfaceLanguage("en");
    }

    void returnPaysAndOpensTheSheetOfThePaymentPage();
};

void OrderDetailsWebTest::returnPaysAndOpensTheSheetOfThePaymentPage()
{
    testing::CheckoutFixture fixture;
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_1"}, {"url", "https://pay.example/co_1"}}));
    PrintOrderPanel& panel = fixture.make(Package::printed);
    panel.setAddress(testing::dutchAddress());
    panel.setCountry(u"NL"_s);
    testing::PanelWindow window(panel);
    QVERIFY(window.show());
    QVERIFY(testing::CheckoutFixture::loaded(panel));
    PrintOrderPanelView& view = *window.view;
    OrderSummarySection& summary = view.summary();
    QTest::mouseClick(&summary.terms().checkbox().box(), Qt::LeftButton);
    QTest::mouseClick(&summary.approval().box(), Qt::LeftButton);
    QVERIFY(view.payRow().payButton().isEnabled());

    // Return in a field pays; the checkout's sheet comes up for the payment page.
    QTest::keyClick(&view.address().nameField(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return panel.stage() == PrintOrderSheet::Stage::paying(); }));
    QCOMPARE(fixture.checkouts().size(), std::size_t(1));
    QVERIFY(view.stageSheet() != nullptr);
    panel.setStage(std::nullopt);
    window.window.close();
}

RIRAZOVAR_QT_TEST(OrderDetailsViewTest)
RIRAZOVAR_QT_TEST(OrderDetailsWebTest)

}  // namespace rirazovar

#include "order_details_view_test.moc"
