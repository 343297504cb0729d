// The storefront on a project: the take-away card without a print (the preparation asked for, no save
// panel) and with one (the name offered), the printer PDF button while actions run, the order row and
// its summary, the frame preselection each time it comes on screen, the package detail (the prompt, the
// size note and its way to the Fine-tune step, the order form with the example link), "See the order",
// "All prices…", and its pictures.
#include "app/storefront/storefront_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/base/paper_system.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_label.h"
#include "app/ordering/checkout_request.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_panel_view.h"
#include "app/ordering/purchases.h"
#include "app/storefront/package_matrix.h"
#include "app/studio/choice_tile.h"
#include "app/studio/quiet_link.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using testing::Look;
using testing::lookName;
using testing::looks;

bool shown(const QWidget& widget) { return widget.isVisibleTo(widget.window()); }

// The storefront in a window of the studio's content size, with what the test gives it of the areas
// above, counting what it asks of them.
struct StorefrontWindow {
    QWidget window;
    StorefrontSheet* storefront = nullptr;
    std::vector<std::filesystem::path> shows;
    int pricing = 0;
    int examples = 0;

    explicit StorefrontWindow(StudioSession& session, bool withShow = true)
    {
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        StorefrontSheet::Outside outside;
        outside.showPricing = [this] { ++pricing; };
        if (withShow) {
            outside.openShow = [this](const std::filesystem::path& project) { shows.push_back(project); };
            outside.exampleSheet = [this](StudioSession&, StudioSheet& sheet) -> QWidget* {
                ++examples;
                auto* close = new QPushButton(u"Close"_s);
                QObject::connect(close, &QPushButton::clicked, &sheet, &StudioSheet::finish);
                return close;
            };
        }
        storefront = new StorefrontSheet(session, true, std::move(outside), &window);
        layout->addWidget(storefront);
        window.resize(1000, 760);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Pictures the whole column: the window as tall as the column needs.
    void picture(const QString& name)
    {
        auto* scroll = storefront->findChild<QScrollArea*>(u"storefrontScroll"_s);
        QTest::qWait(50);
        const int column = scroll->widget()->heightForWidth(scroll->viewport()->width());
        window.resize(window.width(), window.height() - scroll->viewport()->height() + std::max(column, 200) + 2);
        QTest::qWait(80);
        testing::saveScreenshot(window, name);
    }
};

}  // namespace

class StorefrontSheetTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup()
    {
        startInEnglishAndLight();
        Catalog::locale = [] { return std::string("en"); };
    }

    void withoutAPrintTheDownloadStartsThePreparation();
    void withAPrintTheDownloadOffersItsName();
    void thePrinterPDFButtonFollowsTheRunningAction();
    void theOrderRowSummarisesTheNewestOrder();
    void theOrderSummaryAsATable();
    void anOrderArrivesInTheLanguageShownOrAsItWasRecorded();
    void theFrameTheSessionAsksForIsPreselectedEachTimeItComesOnScreen();
    void aSizeTheShopDoesNotPrintGetsTheSizeNote();
    void aPrintSizeGetsTheOrderFormWithTheExample();
    void seeTheOrderAndAllPrices();
    void pictures();
};

void StorefrontSheetTest::withoutAPrintTheDownloadStartsThePreparation()
{
    testing::StorefrontProject studio;
    int asked = 0;
    studio.session->savePanel = [&asked](const QString&, auto) { ++asked; };
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;

    // The three buttons and the note; the printer PDF waits for the print.
    QCOMPARE(storefront.printFile(), std::nullopt);
    QVERIFY(shown(storefront.printFileButton()) && storefront.printFileButton().isEnabled());
    QCOMPARE(storefront.printerPDFButton().text(), u"Download the printer PDF"_s);
    QVERIFY(!storefront.printerPDFButton().isEnabled());
    QVERIFY(shown(storefront.playButton()) && storefront.playButton().isEnabled());
    QCOMPARE(storefront.playButton().text(), u"Play on this computer"_s);
    QVERIFY(shown(storefront.printNote()));
    QCOMPARE(storefront.printNote().text(), u"The print is prepared first (a few minutes); the download starts it."_s);
    QVERIFY(!shown(storefront.orderRow()));

    // The download starts the preparation and asks nowhere to save anything.
    storefront.printFileButton().click();
    QVERIFY(studio.session->printJob().has_value());
    QCOMPARE(asked, 0);

    // Play opens the project's show.
    storefront.playButton().click();
    QCOMPARE(view.shows, std::vector<std::filesystem::path>{studio.session->project()});

    // Without the show's makers there is nothing to play.
    StorefrontWindow bare(*studio.session, false);
    QVERIFY(bare.show());
    QVERIFY(!shown(bare.storefront->playButton()));
}

void StorefrontSheetTest::withAPrintTheDownloadOffersItsName()
{
    QCOMPARE(StorefrontSheet::printFileName(u"anna-70"_s, JSON::object({{"paper", "50x70"}})), u"anna-70-50x70-300ppi.png"_s);
    QCOMPARE(StorefrontSheet::printFileName(u"anna-70"_s, JSON::object({{"paper", JSON(3)}})), u"anna-70-A2-300ppi.png"_s);
    QCOMPARE(StorefrontSheet::printFileName(u"Vizuvo"_s, JSON::object()), u"Vizuvo-A2-300ppi.png"_s);

    testing::StorefrontProject studio("50x70");
    std::vector<QString> offered;
    studio.session->savePanel = [&offered](const QString& name, auto answer) {
        offered.push_back(name);
        answer(std::nullopt);
    };
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    studio.makePrint();
    QTRY_VERIFY(storefront.printFile().has_value());
    QVERIFY(!shown(storefront.printNote()));
    QVERIFY(storefront.printerPDFButton().isEnabled());

    storefront.printFileButton().click();
    QCOMPARE(offered, std::vector<QString>{studio.session->posterSlug() + u"-50x70-300ppi.png"_s});
    QVERIFY(!studio.session->printJob().has_value());
}

void StorefrontSheetTest::thePrinterPDFButtonFollowsTheRunningAction()
{
    testing::StorefrontProject studio("50x70", true);
    studio.session->savePanel = [](const QString&, auto answer) { answer(std::nullopt); };
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    studio.makePrint();
    QTRY_VERIFY(storefront.printerPDFButton().isEnabled());

    // The export runs: the button says so and waits.
    storefront.printerPDFButton().click();
    QTRY_VERIFY(studio.session->job().busy);
    QCOMPARE(studio.session->job().action, std::optional<QString>(u"export-pdf"_s));
    QCOMPARE(storefront.printerPDFButton().text(), u"Exporting printer PDF…"_s);
    QVERIFY(!storefront.printerPDFButton().isEnabled());
    QVERIFY(storefront.printFileButton().isEnabled() && storefront.playButton().isEnabled());
    studio.actions.release();
    QVERIFY(testing::waitUntilIdle(*studio.session));
    QCOMPARE(storefront.printerPDFButton().text(), u"Download the printer PDF"_s);
    QVERIFY(storefront.printerPDFButton().isEnabled());

    // Another action: the usual title, and the button waits all the same.
    studio.session->run(u"palette"_s, JSON::object({{"palette", "warm"}}));
    QTRY_VERIFY(studio.session->job().busy);
    QCOMPARE(storefront.printerPDFButton().text(), u"Download the printer PDF"_s);
    QVERIFY(!storefront.printerPDFButton().isEnabled());
    QVERIFY(storefront.printFileButton().isEnabled() && storefront.playButton().isEnabled());
    studio.actions.release();
    QVERIFY(testing::waitUntilIdle(*studio.session));
    QVERIFY(storefront.printerPDFButton().isEnabled());
}

void StorefrontSheetTest::theOrderRowSummarisesTheNewestOrder()
{
    testing::StorefrontProject studio;
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    QVERIFY(!shown(storefront.orderRow()));

    studio.session->recordPrintOrder(JSON::object({{"checkout_id", "cs_1"}, {"status", "paid"},
                                                   {"order_status", "delivered"}, {"arrival", "Arrives Mon"}}));
    QVERIFY(shown(storefront.orderRow()));
    QCOMPARE(storefront.orderSummaryLabel().text(), u"1 order · Delivered"_s);
    QVERIFY(shown(storefront.seeOrderLink()));
    QCOMPARE(storefront.seeOrderLink().text(), u"See the order"_s);
    QVERIFY(storefront.seeOrderLink().isAccent());
    // Never squeezed: as wide as it asks to be.
    QCOMPARE(storefront.seeOrderLink().width(), storefront.seeOrderLink().sizeHint().width());

    studio.session->recordPrintOrder(JSON::object({{"checkout_id", "cs_2"}, {"status", "paid"}}));
    QCOMPARE(storefront.orderSummaryLabel().text().left(8), u"2 orders"_s);
}

void StorefrontSheetTest::theOrderSummaryAsATable()
{
    const auto order = [](std::initializer_list<std::pair<const char*, const char*>> members) {
        JSON record = JSON::object();
        for (const auto& [key, value] : members)
            record.set(key, value);
        return record;
    };
    const auto delivering = [](JSON record) {
        record.set("delivery", JSON::object({{"earliest", "2026-12-18"}, {"latest", "2026-12-22"}}));
        return record;
    };
    const struct {
        const char* name;
        JSON::Array records;
        QString summary;
    } cases[] = {
        {"none", {}, u""_s},
        {"delivered", {order({{"status", "paid"}, {"order_status", "delivered"}, {"arrival", "Arrives Mon"}})},
         u"1 order · Delivered"_s},
        // In production with the days of its delivery: the arrival written from them, not the state.
        {"in production", {delivering(order({{"status", "paid"}, {"order_status", "in_production"}, {"arrival", "Arrives Mon"}}))},
         u"1 order · Arrives ARRIVAL"_s},
        // An older record without the days, only the text of its arrival: that text, not the state.
        {"in production, ordered earlier",
         {order({{"status", "paid"}, {"order_status", "in_production"}, {"arrival", "Arrives Mon"}})},
         u"1 order · Arrives Mon"_s},
        {"paid, ordered earlier", {order({{"status", "paid"}, {"arrival", "Arrives Mon"}})}, u"1 order · Arrives Mon"_s},
        {"paid, the window unknown", {order({{"status", "paid"}})}, u"1 order"_s},
        {"paid, an empty arrival", {order({{"status", "paid"}, {"order_status", "in_production"}, {"arrival", ""}})},
         u"1 order"_s},
        // Refunded: the record's status line rather than its arrival, whatever the order's state.
        {"refunded", {order({{"status", "refunded"}, {"arrival", "Arrives Mon"}})}, u"1 order · Refunded"_s},
        {"refunded in production",
         {order({{"status", "refunded"}, {"order_status", "in_production"}, {"arrival", "Arrives Mon"}})},
         u"1 order · Being printed"_s},
        {"nothing to say", {order({{"status", "paid"}, {"order_status", "in_production"}})}, u"1 order"_s},
        // Only the newest counts; all are counted.
        {"several",
         {order({{"status", "paid"}}), order({{"status", "paid"}, {"order_status", "shipped"}}),
          order({{"status", "paid"}, {"order_status", "failed"}})},
         u"3 orders"_s},
    };
    const QString window = *PrintOrderPanel::deliveryWindow(
        JSON::object({{"delivery", JSON::object({{"earliest", "2026-12-18"}, {"latest", "2026-12-22"}})}}));
    for (const auto& c : cases)
        QCOMPARE(StorefrontSheet::orderSummary(c.records), QString(c.summary).replace(u"ARRIVAL"_s, window));

    installInterfaceLanguage("de");
    QVERIFY(StorefrontSheet::orderSummary({order({{"status", "paid"}})}).startsWith(u"1 "_s));
    QVERIFY(StorefrontSheet::orderSummary({order({}), order({})}) != u"2 orders"_s);
}

void StorefrontSheetTest::anOrderArrivesInTheLanguageShownOrAsItWasRecorded()
{
    const testing::IcuDefaults zone("en_US", "Europe/Amsterdam");
    // Paid in English for delivery between Friday 18 and Tuesday 22 December 2026, as the checkout keeps it.
    CheckoutRequest request;
    request.country = u"NL"_s;
    const JSON offer = JSON::object({{"quote_id", "q-nl"}, {"price_cents", 3900},
                                     {"delivery", JSON::object({{"earliest", "2026-12-18"}, {"latest", "2026-12-22"}})}});
    JSON record = request.record("cs_1", JSON::object(), offer, "50x70", u"none"_s,
                                 std::chrono::system_clock::time_point(std::chrono::seconds(1797000000)));
    QCOMPARE(QString::fromStdString(stringMember(record, "arrival").value_or("")), u"Arrives Fri, Dec 18\u2009–\u2009Tue, Dec 22"_s);
    record.set("status", "paid");
    record.set("order_status", "in_production");
    // The same order as it was recorded before the days were kept: the text of its arrival alone.
    JSON older = record;
    older.remove("delivery");

    // Shown later in German and in French: the count in the language of the window, the arrival written
    // again from the days, or as it was recorded.
    const struct {
        const char* name;
        JSON record;
        std::map<QString, const char*> summaries;
    } cases[] = {
        {"days", record,
         {{u"de"_s, "1 Bestellung · Lieferung Fr., 18. – Di., 22. Dez."},
          {u"fr"_s, "1 commande · Arrivée ven. 18\u2009–\u2009mar. 22 déc."},
          {u"en"_s, "1 order · Arrives Fri, Dec 18\u2009–\u2009Tue, Dec 22"}}},
        {"text", older,
         {{u"de"_s, "1 Bestellung · Arrives Fri, Dec 18\u2009–\u2009Tue, Dec 22"},
          {u"fr"_s, "1 commande · Arrives Fri, Dec 18\u2009–\u2009Tue, Dec 22"},
          {u"en"_s, "1 order · Arrives Fri, Dec 18\u2009–\u2009Tue, Dec 22"}}},
    };
    for (const auto& c : cases) {
        testing::StorefrontProject studio;
        studio.session->recordPrintOrder(c.record);
        for (const auto& [language, summary] : c.summaries) {
            installInterfaceLanguage(language);
            StorefrontWindow view(*studio.session);
            QVERIFY(view.show());
            QVERIFY(shown(view.storefront->orderRow()));
            QVERIFY2(view.storefront->orderSummaryLabel().text() == QString::fromUtf8(summary),
                     qPrintable(u"%1 in %2: %3"_s.arg(QLatin1String(c.name), language,
                                                       view.storefront->orderSummaryLabel().text())));
            view.picture(u"storefront-order-arrival-%1-%2"_s.arg(QLatin1String(c.name), language));
        }
    }
}

void StorefrontSheetTest::theFrameTheSessionAsksForIsPreselectedEachTimeItComesOnScreen()
{
    const struct {
        const char* frame;
        std::optional<Package> package;
        QString framedFrame;
    } cases[] = {
        {"none", std::nullopt, u"black"_s},
        {"white", Package::framed, u"white"_s},
        {"oak", Package::framed, u"oak"_s},
        // A frame the shop does not list chooses nothing.
        {"walnut", std::nullopt, u"black"_s},
    };
    testing::StorefrontProject studio;
    for (const auto& c : cases) {
        studio.session->setOrderFrame(QString::fromLatin1(c.frame));
        StorefrontWindow view(*studio.session);
        QCOMPARE(view.storefront->package(), std::nullopt);
        QVERIFY(view.show());
        QVERIFY2(view.storefront->package() == c.package, c.frame);
        QCOMPARE(view.storefront->framedFrame(), c.framedFrame);
        QVERIFY2(view.storefront->matrix().columnViews()[1]->fields().chosen == c.package.has_value(), c.frame);
        QCOMPARE(view.storefront->matrix().columnViews()[1]->picture().fields().frame, c.framedFrame);
    }

    // Shown again, it starts over: the user's choice goes, the session's frame comes back.
    studio.session->setOrderFrame(u"white"_s);
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    view.storefront->matrix().columnViews()[0]->click();
    QCOMPARE(view.storefront->package(), std::optional<Package>(Package::printed));
    view.storefront->hide();
    view.storefront->show();
    QCOMPARE(view.storefront->package(), std::optional<Package>(Package::framed));
    QCOMPARE(view.storefront->framedFrame(), u"white"_s);
}

void StorefrontSheetTest::aSizeTheShopDoesNotPrintGetsTheSizeNote()
{
    testing::StorefrontProject studio("A0");
    setStudioPref(u"studio.moreOptions"_s, u"0"_s);
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    // Nothing chosen: the prompt.
    QVERIFY(storefront.prompt() && shown(*storefront.prompt()));
    QCOMPARE(storefront.prompt()->text(), u"Choose a package above to see the price, delivery and how to pay."_s);

    // The columns can still be chosen; the size note replaces the order form.
    storefront.matrix().columnViews()[0]->click();
    QCOMPARE(storefront.package(), std::optional<Package>(Package::printed));
    QCOMPARE(storefront.prompt(), nullptr);
    QCOMPARE(storefront.orderPanel(), nullptr);
    QWidget* note = storefront.sizeNote();
    QVERIFY(note && shown(*note));
    QCOMPARE(note->findChild<StudioLabel*>(u"packageName"_s)->plainText(), u"Printed artwork"_s);
    QCOMPARE(note->findChild<QLabel*>(u"notPrinted"_s)->text(),
             PaperSystem::sizeLabel("A0", Engine::isPortrait(studio.session->layout())) + u" is not a print size"_s);
    QCOMPARE(note->findChild<QLabel*>(u"printSizes"_s)->text(),
             u"Printed posters come in 70 × 100 cm · 50 × 70 cm · A2. Change the size on the Fine-tune step; the "
             "photos you chose stay in."_s);
    QVERIFY(note->maximumWidth() <= 640);

    // The framed package says its own name.
    storefront.setPackage(Package::framed);
    QCOMPARE(storefront.sizeNote()->findChild<StudioLabel*>(u"packageName"_s)->plainText(), u"Framed artwork"_s);

    // "Change size…": the sidebar's more options open, and the Fine-tune step.
    studio.session->setStep(JourneyStep::choose);
    auto* change = storefront.sizeNote()->findChild<QPushButton*>(u"changeSize"_s);
    QCOMPARE(change->text(), u"Change size…"_s);
    change->click();
    QCOMPARE(studioPref(u"studio.moreOptions"_s), std::optional<QString>(u"1"_s));
    QCOMPARE(studio.session->step(), JourneyStep::mosaic);

    // Once the paper is a print size, the order form.
    studio.project.setCurrentMember("paper", "50x70");
    studio.session->reload();
    QTRY_VERIFY(storefront.orderPanel() != nullptr);
    QCOMPARE(storefront.sizeNote(), nullptr);
}

void StorefrontSheetTest::aPrintSizeGetsTheOrderFormWithTheExample()
{
    testing::StorefrontProject studio("50x70");
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    storefront.matrix().columnViews()[1]->click();

    // The order form of the framed poster in the storefront's frame, the example under its preview.
    PrintOrderPanelView* form = storefront.orderPanel();
    QVERIFY(form && shown(*form));
    QCOMPARE(form->panel().package(), Package::framed);
    QVERIFY(form->panel().canChangeSize());
    QCOMPARE(form->panel().framedFrame(), u"black"_s);
    // The frame chosen in the form is the storefront's, and the matrix shows it.
    form->panel().setFramedFrame(u"oak"_s);
    QCOMPARE(storefront.framedFrame(), u"oak"_s);
    QCOMPARE(storefront.matrix().columnViews()[1]->picture().fields().frame, u"oak"_s);
    QCOMPARE(storefront.matrix().columnViews()[1]->fields().price, std::optional<QString>(u"from €119"_s));

    QuietLink* example = storefront.exampleLink();
    QVERIFY(example && shown(*example));
    QCOMPARE(example->text(), u"Watch an example of the Immersive video"_s);
    QVERIFY(example->isAccent());
    QVERIFY(form->isAncestorOf(example));
    example->click();
    QVERIFY(storefront.showingExample());
    QCOMPARE(view.examples, 1);
    QPointer<StudioSheet> sheet = storefront.exampleSheet();
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(sheet->isDismissible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    QVERIFY(!storefront.showingExample());
    QTRY_VERIFY(!sheet);

    // The other package: a new form for it.
    storefront.matrix().columnViews()[0]->click();
    QTRY_VERIFY(storefront.orderPanel() && storefront.orderPanel() != form);
    QCOMPARE(storefront.orderPanel()->panel().package(), Package::printed);


    // Without an example maker there is no link.
    StorefrontWindow bare(*studio.session, false);
    QVERIFY(bare.show());
    bare.storefront->setPackage(Package::printed);
    QVERIFY(bare.storefront->orderPanel());
    QCOMPARE(bare.storefront->exampleLink(), nullptr);
}

void StorefrontSheetTest::seeTheOrderAndAllPrices()
{
    testing::StorefrontProject studio;
    StorefrontWindow view(*studio.session);
    QVERIFY(view.show());
    StorefrontSheet& storefront = *view.storefront;
    storefront.setPackage(Package::framed);
    storefront.setFramedFrame(u"white"_s);

    // "All prices…" asks for the pricing sheet and changes nothing here.
    QCOMPARE(storefront.allPricesButton().text(), u"All prices…"_s);
    storefront.allPricesButton().click();
    QCOMPARE(view.pricing, 1);
    QCOMPARE(storefront.package(), std::optional<Package>(Package::framed));
    QCOMPARE(storefront.framedFrame(), u"white"_s);
    QCOMPARE(studio.session->step(), JourneyStep::mosaic);

    studio.session->setStep(JourneyStep::choose);
    studio.session->recordPrintOrder(JSON::object({{"checkout_id", "cs_1"}, {"status", "paid"}}));
    storefront.seeOrderLink().click();
    QCOMPARE(studio.session->requestedTab(), std::optional<QString>(u"mosaic"_s));
    QCOMPARE(studio.session->step(), JourneyStep::mosaic);
}

void StorefrontSheetTest::pictures()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Catalog::locale = [language = std::string(look.language)] { return language; };
        Appearance::shared().setOverride(look.dark);
        {
            // A size the shop does not print.
            testing::StorefrontProject large("A3");
            Catalog::setRaw(Catalog::load({appResourcesFolder() / "catalog.json"}));
            StorefrontWindow view(*large.session);
            QVERIFY(view.show());
            view.storefront->setPackage(Package::printed);
            QVERIFY(view.storefront->sizeNote());
            view.picture(u"storefront-size-note-%1"_s.arg(lookName(look)));
        }
        testing::StorefrontProject studio("50x70");
        Catalog::setRaw(Catalog::load({appResourcesFolder() / "catalog.json"}));
        studio.session->recordPrintOrder(JSON::object({{"checkout_id", "cs_1"}, {"status", "paid"},
                                                       {"order_status", "shipped"}}));
        // Two print shops answer for every order.
        studio.loopback.server.answer(
            "POST", "/shop/quote",
            testing::LoopbackServer::Answer::json(JSON::parse(testing::options(
                {testing::offer("q-nl", 11900, JSON::object({{"made_in", "NL"}, {"currency", "EUR"}})),
                 testing::offer("q-de", 12900, JSON::object({{"made_in", "DE"}, {"currency", "EUR"},
                                                             {"shipping", "express"}}))}))));
        // The shop words its consents in the language asked for.
        JSON terms = testing::termsDocument(Purchases::languageCode().toStdString(),
                                            look.language == std::string_view("de")
                                                ? "Ich akzeptiere die Verkaufsbedingungen und die Widerrufsbelehrung."
                                                : "I accept the terms of sale & the withdrawal notice.");
        if (look.language == std::string_view("de")) {
            JSON consents = *terms.find("consents");
            consents.set("artwork_approval", "Ich gebe das Motiv frei.");
            terms.set("consents", consents);
        }
        studio.loopback.server.answer("GET", "/shop/contracts/current", testing::LoopbackServer::Answer::json(terms));
        {
            StorefrontWindow view(*studio.session);
            QVERIFY(view.show());
            view.picture(u"storefront-none-%1"_s.arg(lookName(look)));
        }
        {
            studio.session->setOrderFrame(u"oak"_s);
            StorefrontWindow view(*studio.session);
            QVERIFY(view.show());
            QVERIFY(view.storefront->orderPanel());
            QVERIFY(QTest::qWaitFor([&] { return !view.storefront->orderPanel()->panel().offers().empty(); }));
            view.picture(u"storefront-framed-%1"_s.arg(lookName(look)));
        }
        studio.session->setOrderFrame(u"none"_s);
    }
}

RIRAZOVAR_QT_TEST(StorefrontSheetTest)

}  // namespace rirazovar

#include "storefront_sheet_test.moc"
