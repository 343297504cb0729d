#include "app/ordering/print_order_panel_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/design/framed_poster.h"
#include "app/look/appearance.h"
#include "app/ordering/delivery_address_section.h"
#include "app/ordering/print_offers_section.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_size_chooser.h"
#include "app/ordering/size_scale.h"
#include "app/studio/choice_tile.h"
#include "app/studio/quiet_link.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/sidebar_popover.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/app/ordering/panel_window.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Answer = testing::LoopbackServer::Answer;
using Request = testing::LoopbackServer::Request;

using testing::PanelWindow;

bool isChosen(QAbstractButton& button)
{
    auto* look = dynamic_cast<ChoiceTile*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

QString isoDay(int fromToday) { return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate); }

// Three offers: the cheapest printed in the Netherlands, an express one, and the fastest.
std::string threeOffers()
{
    using testing::offer;
    const auto dates = [](int earliest, int latest) {
        return JSON::object({{"earliest", isoDay(earliest).toStdString()}, {"latest", isoDay(latest).toStdString()}});
    };
    return testing::options({
        offer("q-nl", 8900, JSON::object({{"made_in", "NL"}, {"pdf_profile", "prodigi"}, {"currency", "EUR"},
                                          {"delivery", dates(6, 9)}})),
        offer("q-de", 9400, JSON::object({{"made_in", "DE"}, {"pdf_profile", "printful"}, {"shipping", "express"},
                                          {"delivery", dates(5, 8)}})),
        offer("q-cz", 9900, JSON::object({{"made_in", "CZ"}, {"pdf_profile", "framer"},
                                          {"frame", JSON::object({{"material", "Beech"}, {"width_mm", 25}, {"glazing", "glass"}})},
                                          {"delivery", dates(3, 4)}})),
    });
}

using testing::Look;
using testing::looks;
using testing::lookName;

}  // namespace

class PrintOrderPanelViewTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup()
    {
        startInEnglishAndLight();
        Catalog::locale = [] { return std::string("en"); };
    }

    void showsTheFramedOrderWithItsOffers();
    void choosesTheSizeInItsPopover();
    void takesTheAddressInFieldsOrBySearch();
    void waitsForThePrices();
    void showsTheStageInASheetOnlyItsContentEnds();
};

void PrintOrderPanelViewTest::showsTheFramedOrderWithItsOffers()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Catalog::locale = [language = std::string(look.language)] { return language; };
        Appearance::shared().setOverride(look.dark);
        testing::OrderPanelFixture fixture;
        Catalog::setRaw(Catalog::load({appResourcesFolder() / "catalog.json"}));
        fixture.answerQuotes(threeOffers());
        PrintOrderPanel& panel = fixture.make(Package::framed);
        panel.setCountry(u"DE"_s);
        PanelWindow window(panel);
        QVERIFY(window.show());
        QVERIFY(QTest::qWaitFor([&] { return !panel.offers().empty(); }));
        PrintOrderPanelView& view = *window.view;

        // The frames but "none", the storefront's choice marked; the poster hangs in it.
        QStringList frames;
        for (QAbstractButton* tile : view.frameTiles())
            frames << tile->objectName() + (isChosen(*tile) ? u"*"_s : QString());
        QCOMPARE(frames, (QStringList{"black", "white", "oak*"}));
        QCOMPARE(view.preview().fields().frame, u"oak"_s);
        QVERIFY(view.changeSizeLink() && view.changeSizeLink()->isVisible());

        // Three offers, cheapest first, each with its badge; the chosen one marked.
        const auto& rows = view.offers().rows();
        QCOMPARE(rows.size(), std::size_t(3));
        QStringList badges;
        for (const auto& row : rows)
            badges << (row.badge ? row.badge->accessibleName() : u"-"_s);
        if (QLatin1String(look.language) == QLatin1String("en")) {
            QCOMPARE(badges, (QStringList{"Best price", "Express", "Fastest"}));
            QCOMPARE(rows[0].madeIn->text(), u"Printed in the Netherlands"_s);
            QCOMPARE(rows[1].madeIn->text(), u"Printed in Germany"_s);
            QCOMPARE(view.offers().priceNote().text(), u"Prices include VAT and delivery"_s);
            QVERIFY(rows[0].arrival && rows[0].arrival->text().startsWith(u"Arrives "_s));
            QCOMPARE(rows[2].description->text(), u"Beech · 25 mm · glass"_s);
        } else {
            QCOMPARE(badges, (QStringList{"Bester Preis", "Express", "Am schnellsten"}));
            QCOMPARE(view.offers().priceNote().text(), u"Preise inkl. MwSt. und Versand"_s);
        }
        QCOMPARE(rows[0].price->text(), PrintOrderSheet::price(8900, u"EUR"_s));
        QVERIFY(isChosen(*rows[0].button) && !isChosen(*rows[1].button));
        QVERIFY(!view.offers().waiting().isVisible());
        QVERIFY(!view.offers().sharedDescription().isVisible());
        QVERIFY(!view.message().isVisible());
        // No "comes with" text or code name shows anywhere.
        for (const QLabel* label : view.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(u"Comes with"_s) && !label->text().contains(u"PrintOrder"_s),
                     qPrintable(label->text()));
        window.picture(u"print-order-panel-framed-%1"_s.arg(lookName(look)));

        // Choosing an offer marks it; choosing a frame moves the poster into it, fading over, and asks again.
        QTest::mouseClick(rows[1].button, Qt::LeftButton);
        QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"q-de"_s));
        QVERIFY(QTest::qWaitFor([&] { return view.offers().rows().size() == 3 && isChosen(*view.offers().rows()[1].button); }));
        const std::size_t asked = fixture.quoteBodies().size();
        QTest::mouseClick(view.frameTiles()[0], Qt::LeftButton);
        QCOMPARE(fixture.frame, u"black"_s);
        QCOMPARE(view.preview().fields().frame, u"black"_s);
        QVERIFY(isChosen(*view.frameTiles()[0]) && !isChosen(*view.frameTiles()[2]));
        QVERIFY(view.isFading());
        QVERIFY(QTest::qWaitFor([&] { return fixture.quoteBodies().size() == asked + 1; }));
        QCOMPARE(stringMember(fixture.quoteBodies().back(), "frame"), std::optional<std::string>("black"));
        QVERIFY(QTest::qWaitFor([&] { return !view.isFading(); }, 2000));

        // The panel's message, in the friendly words of an error.
        panel.setMessage(u"We don’t deliver posters to Japan yet."_s);
        QVERIFY(view.message().isVisible());
        QCOMPARE(view.message().text(), u"We don’t deliver posters to Japan yet."_s);
        panel.setMessage(u"The network connection was lost."_s);
        if (QLatin1String(look.language) == QLatin1String("en"))
            QCOMPARE(view.message().text(), u"No internet connection. Connect and try again."_s);
        window.window.close();
    }

    // A printed poster: no frames, the preview without one whatever the storefront chose.
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
    testing::OrderPanelFixture fixture;
    fixture.answerQuotes(threeOffers());
    PrintOrderPanel& printed = fixture.make(Package::printed, false);
    PanelWindow window(printed);
    QVERIFY(window.show());
    QVERIFY(window.view->frameTiles().empty());
    QCOMPARE(window.view->preview().fields().frame, u"none"_s);
    QVERIFY(!window.view->changeSizeLink());
    QVERIFY(QTest::qWaitFor([&] { return !printed.offers().empty(); }));
    QCOMPARE(window.view->offers().sharedDescription().text(),
             u"Heavyweight matte art paper, delivered without a frame"_s);
    QVERIFY(window.view->offers().sharedDescription().isVisible());
    window.picture(u"print-order-panel-printed-en"_s);
}

void PrintOrderPanelViewTest::choosesTheSizeInItsPopover()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        // In the US, on US paper, with the shop's own sizes.
        const testing::IcuDefaults region((std::string(look.language) + "_US").c_str());
        Appearance::shared().setOverride(look.dark);
        testing::OrderPanelFixture fixture("US18x24");
        setStudioPref(u"studio.paperSystem"_s, u"us"_s);
        Catalog::setRaw(Catalog::load({appResourcesFolder() / "catalog.json"}));
        fixture.answerQuotes(threeOffers());
        PrintOrderPanel& panel = fixture.make(Package::framed);
        PanelWindow window(panel);
        QVERIFY(window.show());
        PrintOrderPanelView& view = *window.view;

        QTest::mouseClick(view.changeSizeLink(), Qt::LeftButton);
        QVERIFY(panel.showingSizes());
        QVERIFY(view.sizePopover() && view.sizeChooser());
        QVERIFY(QTest::qWaitForWindowExposed(view.sizePopover()));
        // The shop's inch sizes, smallest first, the poster's own chosen; the other shapes say so.
        QStringList rows;
        for (QAbstractButton* row : view.sizeChooser()->rows())
            rows << row->objectName() + (accessibleValue(*row).isEmpty() ? QString() : u"*"_s);
        QCOMPARE(rows, (QStringList{"US11x17", "US18x24*", "US24x36"}));
        if (QLatin1String(look.language) == QLatin1String("en")) {
            const QString anotherShape = u"Another shape: the photos are laid out again on the Fine-tune step."_s;
            QVERIFY(view.sizeChooser()->rows()[0]->accessibleDescription().endsWith(anotherShape));
            QVERIFY(!view.sizeChooser()->rows()[1]->accessibleDescription().endsWith(anotherShape));
        }
        QCOMPARE(view.sizeChooser()->scale().fields().paper, std::string("US18x24"));
        // It hangs above its link where the screen has room there, else under it; never over it.
        const QRect link(view.changeSizeLink()->mapToGlobal(QPoint(0, 0)), view.changeSizeLink()->size());
        const QRect popover = view.sizePopover()->geometry();
        const bool roomAbove = link.top() - SidebarPopover::gap - popover.height() >= view.screen()->availableGeometry().top();
        QVERIFY(!popover.intersects(link));
        QCOMPARE(popover.bottom() < link.top(), roomAbove);
        testing::saveScreenshot(*view.sizePopover(), u"print-order-panel-sizes-%1"_s.arg(lookName(look)));

        // The rows wait while the session works.
        fixture.session->setJob({true, u"Working…"_s, std::nullopt, u"render"_s});
        for (QAbstractButton* row : view.sizeChooser()->rows())
            QVERIFY(!row->isEnabled());
        fixture.session->setJob({});
        QVERIFY(view.sizeChooser()->rows()[2]->isEnabled());

        // A row chooses its size and closes the popover; another shape goes back to fine-tune.
        QTest::mouseClick(view.sizeChooser()->rows()[2], Qt::LeftButton);
        QVERIFY(!panel.showingSizes());
        QVERIFY(QTest::qWaitFor([&] { return view.sizePopover() == nullptr; }));
        QVERIFY(testing::waitUntilIdle(*fixture.session));
        QCOMPARE(panel.paper(), std::string("US24x36"));
        QCOMPARE(fixture.sizeChanges, 1);

        // Opened again and closed from outside: the panel hears it.
        panel.setShowingSizes(true);
        QVERIFY(view.sizePopover());
        view.sizePopover()->close();
        QVERIFY(!panel.showingSizes());
        window.window.close();
    }
}

void PrintOrderPanelViewTest::takesTheAddressInFieldsOrBySearch()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Catalog::locale = [language = std::string(look.language)] { return language; };
        Appearance::shared().setOverride(look.dark);
        testing::OrderPanelFixture fixture;
        fixture.answerQuotes(threeOffers());

        // Without an address search the fields open at once, and no link leads to a search.
        PrintOrderPanel& panel = fixture.make(Package::framed);
        panel.setCountry(u"US"_s);
        PanelWindow window(panel);
        QVERIFY(window.show());
        DeliveryAddressSection& section = window.view->address();
        QVERIFY(section.fields().isVisible() && !section.search().isVisible() && !section.summary().isVisible());
        QVERIFY(section.stateField().isVisible());
        QVERIFY(!section.byHandLink().isVisible() && !section.searchLink().isVisible());
        QVERIFY(section.phoneLink().isVisible() && !section.phoneField().isVisible());
        QVERIFY(section.deliveryScope().isVisible());
        QCOMPARE(section.countryPicker().currentData().toString(), u"US"_s);
        QCOMPARE(section.countryPicker().count(), 5);
        QTest::keyClicks(&section.nameField(), u"Anna Jansen"_s);
        QTest::keyClicks(&section.streetField(), u"12 Main St"_s);
        QTest::keyClicks(&section.cityField(), u"Springfield"_s);
        QTest::keyClicks(&section.stateField(), u"IL"_s);
        QTest::mouseClick(&section.phoneLink(), Qt::LeftButton);
        QVERIFY(section.phoneField().isVisible() && !section.phoneLink().isVisible());
        QCOMPARE(panel.address(), (PrintOrderSheet::Address{u"Anna Jansen"_s, u"12 Main St"_s, QString(), QString(),
                                                            u"Springfield"_s, u"IL"_s, QString()}));
        // Another country from the picker: no state there.
        section.countryPicker().setCurrentIndex(section.countryPicker().findData(u"NL"_s));
        emit section.countryPicker().activated(section.countryPicker().currentIndex());
        QCOMPARE(panel.country(), u"NL"_s);
        QVERIFY(!section.stateField().isVisible());
        window.picture(u"print-order-panel-address-fields-%1"_s.arg(lookName(look)));
        window.window.close();

        // A remembered address shows on one line; "Change" opens its fields.
        PrintOrderSheet::Address{u"Anna"_s, u"Dam 1"_s, QString(), u"1012 JS"_s, u"Amsterdam"_s, QString(), QString()}.save();
        auto search = std::make_shared<testing::FakeAddressSearch>();
        search->completions = testing::streets(12);
        search->places[u"Street 2"_s] = {u"Damrak 2"_s, u"1012 LG"_s, u"Amsterdam"_s, u"Noord-Holland"_s, u"nl"_s};
        PrintOrderPanel& searching = fixture.make(Package::framed, true, search);
        PanelWindow second(searching);
        QVERIFY(second.show());
        DeliveryAddressSection& found = second.view->address();
        QVERIFY(found.summary().isVisible() && !found.fields().isVisible());
        QCOMPARE(found.summaryText().text(), u"Dam 1, 1012 JS Amsterdam"_s);
        second.picture(u"print-order-panel-address-summary-%1"_s.arg(lookName(look)));

        // With a search: the search text finds suggestions, five at most; one fills the fields.
        QTest::mouseClick(&found.changeLink(), Qt::LeftButton);
        QVERIFY(found.fields().isVisible() && found.searchLink().isVisible());
        QTest::mouseClick(&found.searchLink(), Qt::LeftButton);
        QVERIFY(found.search().isVisible() && found.byHandLink().isVisible());
        QTest::keyClicks(&found.searchField(), u"Damr"_s);
        QVERIFY(QTest::qWaitFor([&] { return found.suggestions().size() == 5; }));
        QVERIFY(found.suggestions()[0]->isVisible());
        second.picture(u"print-order-panel-address-search-%1"_s.arg(lookName(look)));
        QTest::mouseClick(found.suggestions()[1], Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return found.fields().isVisible(); }));
        QCOMPARE(found.streetField().text(), u"Damrak 2"_s);
        QCOMPARE(found.postcodeField().text(), u"1012 LG"_s);
        QVERIFY(found.searchField().text().isEmpty() && found.suggestions().empty());
        QCOMPARE(searching.country(), u"NL"_s);
        second.window.close();
    }
}

void PrintOrderPanelViewTest::waitsForThePrices()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::OrderPanelFixture fixture;
        // The shop answers only when the test lets it.
        auto released = std::make_shared<std::atomic<bool>>(false);
        fixture.shop.server.route("POST", "/shop/quote", [released](const Request&) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!released->load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Answer::json(JSON::object({{"error", "closed"}, {"message", "The shop is closed today."}}), 503);
        });
        PrintOrderPanel& panel = fixture.make(Package::printed);
        PanelWindow window(panel);
        QVERIFY(window.show());
        PrintOffersSection& offers = window.view->offers();
        QVERIFY(offers.waiting().isVisible() && offers.spinner().isVisible());
        QCOMPARE(offers.waitingText().text(), QLatin1String(look.language) == QLatin1String("en")
                                                  ? u"Asking the print shops…"_s
                                                  : u"Die Druckereien werden gefragt…"_s);
        QVERIFY(offers.rows().empty());
        window.picture(u"print-order-panel-waiting-%1"_s.arg(lookName(look)));

        // A failed quote: its text instead, without the spinner.
        released->store(true);
        QVERIFY(QTest::qWaitFor([&] { return panel.quoteError().has_value(); }));
        QVERIFY(offers.waiting().isVisible() && !offers.spinner().isVisible());
        QCOMPARE(offers.waitingText().text(), u"The shop is closed today."_s);
        if (!look.dark && QLatin1String(look.language) == QLatin1String("en"))
            window.picture(u"print-order-panel-no-price-en"_s);
        window.window.close();
    }
}

void PrintOrderPanelViewTest::showsTheStageInASheetOnlyItsContentEnds()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make(Package::framed);
    PanelWindow window(panel);
    QVERIFY(window.show());
    PrintOrderPanelView& view = *window.view;
    QVERIFY(!view.stageSheet());

    panel.setStage(PrintOrderSheet::Stage::paying());
    QVERIFY(view.stageSheet() && view.stageSheet()->isVisible());
    QVERIFY(!view.stageSheet()->isDismissible());
    QCOMPARE(view.stageSheet()->content()->width(), 600);
    panel.setStage(PrintOrderSheet::Stage::preparing(u"Preparing the print file…"_s));
    QCOMPARE(view.stageSheet()->content()->width(), 460);

    // Escape does not end it; its own content does, and the stage is over.
    view.stageSheet()->reject();
    QVERIFY(view.stageSheet() && view.stageSheet()->isVisible());
    view.stageSheet()->finish();
    QVERIFY(!panel.stage());
    QVERIFY(QTest::qWaitFor([&] { return view.stageSheet() == nullptr; }));

    // Setting the stage to none ends the sheet too.
    panel.setStage(PrintOrderSheet::Stage::unsent(u"The file could not be sent."_s));
    QVERIFY(view.stageSheet());
    panel.setStage(std::nullopt);
    QVERIFY(QTest::qWaitFor([&] { return view.stageSheet() == nullptr; }));
}

RIRAZOVAR_QT_TEST(PrintOrderPanelViewTest)

}  // namespace rirazovar

#include "print_order_panel_view_test.moc"
