#include "app/ordering/print_order_panel.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/base/interface_language.h"
#include "app/base/paper_system.h"
#include "app/base/studio_prefs.h"
#include "app/ordering/checkout_consent_model.h"
#include "engine/core/json_members.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Answer = testing::LoopbackServer::Answer;
using Request = testing::LoopbackServer::Request;

QString canonicalText(const JSON& value) { return QString::fromStdString(value.pythonCanonicalText()); }

QStringList ids(const std::vector<JSON>& offers)
{
    QStringList list;
    for (const JSON& offer : offers)
        list << PrintOrderPanel::quoteID(offer).value_or(u"-"_s);
    return list;
}

std::vector<std::string> renderedPapers(const testing::FakeActions& actions)
{
    std::vector<std::string> papers;
    for (const auto& call : actions.calls())
        if (call.action == "render")
            papers.push_back(stringMember(call.payload, "paper").value_or("?"));
    return papers;
}

}  // namespace

class PrintOrderPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }
    void cleanup() { setStudioPref(u"studio.paperSystem"_s, QString()); }

    void startsWithTheStateOfANewOrder();
    void derivesThePrintFromTheLayoutAndThePackage();
    void sendsTheOrderAsTheQuoteBody();
    void asksAgainForEveryChangeOfTheKeyWhileOnScreen();
    void asksNothingForAPaperThatIsNotPrinted();
    void listsTheOffersCheapestFirst();
    void keepsTheBuyersChoiceOnlyWhileItIsOffered();
    void wordsFailuresOfTheQuote();
    void dropsTheOutcomeOfAnOlderOrder();
    void choosesSizesByShape();
    void offersFixedSizesWithoutACatalogue();
};

void PrintOrderPanelTest::startsWithTheStateOfANewOrder()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    QCOMPARE(panel.copies(), 1);
    QVERIFY(!panel.showingSizes() && !panel.editingAddress() && !panel.addressFields() && !panel.showPhone());
    QVERIFY(!panel.supportNoteShown() && !panel.showNote() && !panel.showGift() && !panel.approved());
    QVERIFY(panel.query().isEmpty() && panel.instructions().isEmpty() && panel.note().isEmpty());
    QVERIFY(panel.giftCode().isEmpty() && panel.email().isEmpty());
    QVERIFY(!panel.quote() && !panel.selectedOffer() && !panel.quoteError() && !panel.message());
    QVERIFY(!panel.stage() && !panel.checkout());
    QVERIFY(panel.address() == PrintOrderSheet::Address{});
    QVERIFY(!panel.contract().loading() && !panel.contract().consent().document());
    QVERIFY(panel.lookup().results().empty());
    QVERIFY(!panel.lookup().canSearch());

    // The remembered address is the first one.
    const PrintOrderSheet::Address saved{u"Anna"_s, u"Dam 1"_s, QString(), u"1012 JS"_s, u"Amsterdam"_s, QString(),
                                         QString()};
    saved.save();
    QVERIFY(fixture.make().address() == saved);
}

void PrintOrderPanelTest::derivesThePrintFromTheLayoutAndThePackage()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& framed = fixture.make(Package::framed);
    QCOMPARE(framed.paper(), std::string("50x70"));
    QCOMPARE(framed.frame(), u"oak"_s);
    QVERIFY(framed.previewURL().has_value());
    QCOMPARE(framed.previewURL()->parent_path().parent_path(), fixture.project.root() / "output");

    // A printed poster has no frame, whatever the storefront's choice.
    PrintOrderPanel& printed = fixture.make(Package::printed);
    QCOMPARE(printed.frame(), u"none"_s);
    QCOMPARE(printed.quoteBody().pythonCompactText(), std::string(R"({"size":"50x70","frame":"none","country":")") +
                                                          printed.country().toStdString() + "\"}");

    // The paper's own proportions in its orientation; the A-series proportion for a paper without a size;
    // "A2" for a layout without a paper.
    const struct {
        JSON paper;
        std::optional<std::string> orientation;
        std::string shown;
        double aspect;
    } cases[] = {
        {JSON("50x70"), "portrait", "50x70", 500.0 / 700.0},
        {JSON("50x70"), "landscape", "50x70", 700.0 / 500.0},
        {JSON("US18x24"), "portrait", "US18x24", 18.0 / 24.0},
        {JSON("Q9"), "portrait", "Q9", 99.0 / 70.0},
        {JSON::fromInt(3), std::nullopt, "A2", 594.0 / 420.0},
    };
    for (const auto& c : cases) {
        JSON layout = fixture.project.current();
        layout.set("paper", c.paper);
        layout.set("orientation", c.orientation ? JSON(*c.orientation) : JSON());
        fixture.project.setCurrent(layout);
        fixture.session->reload();
        QCOMPARE(printed.paper(), c.shown);
        QVERIFY2(std::abs(printed.aspect() - c.aspect) < 1e-9, c.shown.c_str());
    }
}

void PrintOrderPanelTest::sendsTheOrderAsTheQuoteBody()
{
    testing::OrderPanelFixture fixture;
    fixture.answerQuotes(testing::options({testing::offer("q1", 2500)}));
    PrintOrderPanel& panel = fixture.make(Package::framed);
    panel.setCountry(u"NL"_s);
    QCOMPARE(panel.quoteKey(), u"50x70-oak-NL-1"_s);
    // The body in its own order: the quantity only for more than one copy, after the country.
    QCOMPARE(panel.quoteBody().pythonCompactText(), std::string(R"({"size":"50x70","frame":"oak","country":"NL"})"));
    panel.setCopies(3);
    QCOMPARE(panel.quoteBody().pythonCompactText(),
             std::string(R"({"size":"50x70","frame":"oak","country":"NL","quantity":3})"));
    QVERIFY(fixture.quote());
    panel.setCopies(1);
    QVERIFY(fixture.quote());
    fixture.make(Package::printed).setCountry(u"DE"_s);
    QVERIFY(fixture.quote());

    const std::vector<JSON> bodies = fixture.quoteBodies();
    QCOMPARE(bodies.size(), std::size_t(3));
    QCOMPARE(canonicalText(bodies[0]), canonicalText(JSON::parse(R"({"size":"50x70","frame":"oak","country":"NL","quantity":3})")));
    QCOMPARE(canonicalText(bodies[1]), canonicalText(JSON::parse(R"({"size":"50x70","frame":"oak","country":"NL"})")));
    QCOMPARE(canonicalText(bodies[2]), canonicalText(JSON::parse(R"({"size":"50x70","frame":"none","country":"DE"})")));
    // Nothing but the body: no idempotency key for a quote.
    for (const auto& request : fixture.shop.server.requests("/shop/quote"))
        QVERIFY(!request.header("Idempotency-Key"));

    // Copies stay between 1 and 10.
    panel.setCopies(0);
    QCOMPARE(panel.copies(), 1);
    panel.setCopies(11);
    QCOMPARE(panel.copies(), 10);
}

void PrintOrderPanelTest::asksAgainForEveryChangeOfTheKeyWhileOnScreen()
{
    testing::OrderPanelFixture fixture;
    fixture.answerQuotes(testing::options({testing::offer("q1", 2500)}));
    PrintOrderPanel& panel = fixture.make(Package::framed);
    panel.setCountry(u"NL"_s);
    const auto asked = [&](std::size_t count) {
        return QTest::qWaitFor([&] { return fixture.quoteBodies().size() == count && panel.quote(); });
    };

    // Off screen nothing is asked.
    panel.setCopies(2);
    panel.setCopies(1);
    QTest::qWait(100);
    QCOMPARE(fixture.quoteBodies().size(), std::size_t(0));

    panel.appear();
    QVERIFY(asked(1));
    // Copies 1, 2 and 1 again ask three times in all.
    panel.setCopies(2);
    QVERIFY(asked(2));
    panel.setCopies(1);
    QVERIFY(asked(3));
    // The frame, the country and a render of another paper each ask; the address and notes do not.
    panel.setFramedFrame(u"black"_s);
    QCOMPARE(fixture.frame, u"black"_s);
    QVERIFY(asked(4));
    panel.setCountry(u"DE"_s);
    QVERIFY(asked(5));
    panel.setNote(u"For Anna"_s);
    panel.setAddress({u"Anna"_s, u"Dam 1"_s, {}, {}, {}, {}, {}});
    panel.setCountry(u"DE"_s);
    panel.chooseSize("70x100");
    QVERIFY(asked(6));
    QCOMPARE(panel.paper(), std::string("70x100"));
    const std::vector<JSON> bodies = fixture.quoteBodies();
    QCOMPARE(stringMember(bodies[3], "frame"), std::optional<std::string>("black"));
    QCOMPARE(stringMember(bodies[4], "country"), std::optional<std::string>("DE"));
    QCOMPARE(stringMember(bodies[5], "size"), std::optional<std::string>("70x100"));
    QTest::qWait(100);
    QCOMPARE(fixture.quoteBodies().size(), std::size_t(6));

    // Off screen again: changes ask nothing; coming back asks once.
    panel.disappear();
    panel.setCopies(4);
    QTest::qWait(100);
    QCOMPARE(fixture.quoteBodies().size(), std::size_t(6));
    panel.appear();
    QVERIFY(asked(7));
}

void PrintOrderPanelTest::asksNothingForAPaperThatIsNotPrinted()
{
    testing::OrderPanelFixture fixture("A0");
    fixture.answerQuotes(testing::options({testing::offer("q1", 2500)}));
    PrintOrderPanel& panel = fixture.make();
    QSignalSpy changes(&panel, &PrintOrderPanel::quoteChanged);
    QVERIFY(fixture.quote());
    QVERIFY(!panel.quote() && !panel.quoteError());
    QVERIFY(panel.offers().empty() && !panel.chosenOffer() && !panel.totalCents());
    QCOMPARE(fixture.quoteBodies().size(), std::size_t(0));
    QCOMPARE(changes.count(), 0);
}

void PrintOrderPanelTest::listsTheOffersCheapestFirst()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    const struct {
        const char* name;
        std::string answer;
        QStringList order;
        std::optional<std::int64_t> total;
    } cases[] = {
        // Equal prices keep the answer's order; an offer without a price goes last.
        {"stable",
         testing::options({testing::offer("a", 2500), testing::offer("b", std::nullopt), testing::offer("c", 1900),
                           testing::offer("d", 2500)}),
         {"c", "a", "d", "b"},
         1900},
        // A price that is no integer counts as none; a total wins over the price.
        {"total",
         testing::options({testing::offer("x", std::nullopt, JSON::object({{"price_cents", "12"}})),
                           testing::offer("y", 3000, JSON::object({{"total_cents", 3495}}))}),
         {"y", "x"},
         3495},
        // An answer without "options" but with a quote id is its only offer.
        {"lone", R"({"quote_id": "solo", "price_cents": 4900, "options": "none"})", {"solo"}, 4900},
        // Neither a total nor a price.
        {"priceless", R"({"quote_id": "free"})", {"free"}, std::nullopt},
        // No offers at all: a quote, no offers, no choice, no error.
        {"empty", R"({"message": "nothing"})", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        fixture.answerQuotes(c.answer);
        QVERIFY(fixture.quote());
        QVERIFY2(panel.quote().has_value() && !panel.quoteError(), c.name);
        QCOMPARE(ids(panel.offers()), c.order);
        QCOMPARE(panel.totalCents(), c.total);
        QCOMPARE(panel.selectedOffer(), c.order.isEmpty() ? std::nullopt : std::optional<QString>(c.order.front()));
        QCOMPARE(panel.chosenOffer().has_value(), !c.order.isEmpty());
    }
}

void PrintOrderPanelTest::keepsTheBuyersChoiceOnlyWhileItIsOffered()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    fixture.answerQuotes(testing::options({testing::offer("q1", 2500), testing::offer("q2", 2900)}));
    QVERIFY(fixture.quote());
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"q1"_s));
    panel.setSelectedOffer(u"q2"_s);
    QCOMPARE(PrintOrderPanel::quoteID(*panel.chosenOffer()), std::optional<QString>(u"q2"_s));
    QCOMPARE(panel.totalCents(), std::optional<std::int64_t>(2900));

    // Offered again (now the cheapest is another): the choice stays.
    fixture.answerQuotes(testing::options({testing::offer("q3", 1500), testing::offer("q2", 2800)}));
    QVERIFY(fixture.quote());
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"q2"_s));
    QCOMPARE(panel.totalCents(), std::optional<std::int64_t>(2800));
    // No longer offered: the cheapest new offer is chosen.
    fixture.answerQuotes(testing::options({testing::offer("q5", 3100), testing::offer("q4", 2100)}));
    QVERIFY(fixture.quote());
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"q4"_s));
    // A choice that is no longer offered leaves the cheapest chosen.
    panel.setSelectedOffer(u"gone"_s);
    QCOMPARE(PrintOrderPanel::quoteID(*panel.chosenOffer()), std::optional<QString>(u"q4"_s));
    QVERIFY(!panel.isChosen(panel.offers().front()));
    // While a request runs, the choice stays as it was.
    fixture.answerQuotes(testing::options({testing::offer("q4", 2100)}));
    const QFuture<void> asked = panel.refreshQuote();
    QVERIFY(!panel.quote());
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"gone"_s));
    QVERIFY(testing::finishes(asked));
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"q4"_s));
}

void PrintOrderPanelTest::wordsFailuresOfTheQuote()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    const QString offline = u"The price can’t be checked offline. Connect to the internet and try again."_s;
    const QString rightNow = u"The price can’t be checked right now. Try again in a moment."_s;

    // A refusal: the shop's message as it stands (through the friendly text).
    fixture.answerQuotes(R"({"error": "unavailable", "message": "This frame is sold out."})", 409);
    QVERIFY(fixture.quote());
    QCOMPARE(panel.quoteError(), std::optional<QString>(u"This frame is sold out."_s));
    QVERIFY(!panel.quote());
    fixture.answerQuotes(R"x({"error": "server", "message": "Internal Error (trace 42)"})x", 500);
    QVERIFY(fixture.quote());
    QCOMPARE(panel.quoteError(), std::optional<QString>(u"Something went wrong."_s));

    // A time-out of the request.
    fixture.shop.server.route("POST", "/shop/quote", [](const Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return Answer::json(JSON::parse(testing::options({testing::offer("late", 100)})));
    });
    Purchases::configuration().requestTimeout = std::chrono::milliseconds(200);
    QVERIFY(fixture.quote());
    QCOMPARE(panel.quoteError(), std::optional<QString>(rightNow));

    // No connection: a host that cannot be resolved.
    Purchases::configuration().apiBase = u"https://shop.invalid/"_s;
    Purchases::configuration().requestTimeout = std::chrono::seconds(20);
    QVERIFY(fixture.quote());
    QCOMPARE(panel.quoteError(), std::optional<QString>(offline));
    QVERIFY(!panel.quote());

    // A connection lost during the answer.
    Purchases::configuration().apiBase = QString::fromStdString(fixture.shop.server.origin() + "/shop/");
    fixture.shop.server.answer("POST", "/shop/quote", Answer{200, "{\"options\": []}", "application/json", {}, true});
    QVERIFY(fixture.quote());
    QCOMPARE(panel.quoteError(), std::optional<QString>(offline));

    // The next request starts without an error.
    fixture.answerQuotes(testing::options({testing::offer("q1", 2500)}));
    const QFuture<void> asked = panel.refreshQuote();
    QVERIFY(!panel.quoteError());
    QVERIFY(testing::finishes(asked));
    QVERIFY(panel.quote() && !panel.quoteError());
}

void PrintOrderPanelTest::dropsTheOutcomeOfAnOlderOrder()
{
    testing::OrderPanelFixture fixture;
    // One copy is answered slowly, two at once.
    fixture.shop.server.route("POST", "/shop/quote", [](const Request& request) {
        if (!request.json().find("quantity")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            return Answer::json(JSON::parse(testing::options({testing::offer("old", 1000)})));
        }
        return Answer::json(JSON::parse(testing::options({testing::offer("new", 2000)})));
    });
    PrintOrderPanel& panel = fixture.make();

    // Two requests, the first still running when the second is answered: its later answer is dropped.
    const QFuture<void> older = panel.refreshQuote();
    panel.setCopies(2);
    const QFuture<void> newer = panel.refreshQuote();
    QVERIFY(testing::finishes(newer));
    QVERIFY(!older.isFinished());
    QCOMPARE(ids(panel.offers()), QStringList{"new"});
    QVERIFY(testing::finishes(older));
    QCOMPARE(ids(panel.offers()), QStringList{"new"});
    QCOMPARE(panel.selectedOffer(), std::optional<QString>(u"new"_s));

    // On screen the change of copies ends the running request; only the new order's answer shows.
    panel.setCopies(1);
    panel.appear();
    QTest::qWait(100);
    panel.setCopies(2);
    QVERIFY(QTest::qWaitFor([&] { return panel.quote().has_value(); }));
    QTest::qWait(900);
    QCOMPARE(ids(panel.offers()), QStringList{"new"});
    QVERIFY(!panel.quoteError());
}

void PrintOrderPanelTest::choosesSizesByShape()
{
    // The shape test: equal canvases are one shape; otherwise the proportions, 3 % apart at most.
    const struct {
        const char* size;
        const char* paper;
        bool portrait;
        bool same;
    } shapes[] = {
        {"50x70", "50x70", true, true},
        {"70x100", "50x70", true, true},     // 0.700 against 0.714: 2 % apart
        {"US18x24", "50x70", true, false},   // 0.749 against 0.714: 5 % apart
        {"A2", "A3", false, true},
        {"Q9", "A2", true, true},            // equal canvases, though Q9 has no size
        {"Q9", "50x70", true, false},        // no size, and other canvases
        {"50x70", "Q9", true, false},
        {"US24x36", "US11x17", true, true},  // 0.667 against 0.647: just under 3 % apart
    };
    for (const auto& c : shapes)
        QVERIFY2(PrintOrderPanel::sameShape(c.size, c.paper, c.portrait) == c.same,
                 qPrintable(u"%1 against %2"_s.arg(c.size, c.paper)));

    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    const struct {
        const char* size;
        std::vector<std::string> renders;  // all renders so far
        int sizeChanges;
    } choices[] = {
        // The current size only closes the chooser.
        {"50x70", {}, 0},
        // The same shape renders once with the paper.
        {"70x100", {"70x100"}, 0},
        // Another shape renders and goes back to fine-tune at once.
        {"US18x24", {"70x100", "US18x24"}, 1},
    };
    for (const auto& c : choices) {
        panel.setShowingSizes(true);
        panel.chooseSize(c.size);
        QVERIFY(!panel.showingSizes());
        QVERIFY(testing::waitUntilIdle(*fixture.session));
        QCOMPARE(renderedPapers(fixture.actions), c.renders);
        QCOMPARE(fixture.sizeChanges, c.sizeChanges);
        QCOMPARE(panel.paper(), std::string(c.size));
    }
    const auto calls = fixture.actions.calls();
    QCOMPARE(canonicalText(calls.back().payload), canonicalText(JSON::parse(R"({"paper": "US18x24"})")));

    // While the session is busy the render is not run; changeSize is called all the same for another
    // shape, and the paper stays.
    fixture.session->setJob({true, u"Working…"_s, std::nullopt, u"render"_s});
    panel.chooseSize("50x70");
    QCOMPARE(renderedPapers(fixture.actions).size(), std::size_t(2));
    QCOMPARE(fixture.sizeChanges, 2);
    QCOMPARE(panel.paper(), std::string("US18x24"));
    fixture.session->setJob({});

    // Without changeSize another shape only renders.
    PrintOrderPanel& fixed = fixture.make(Package::framed, false);
    QVERIFY(!fixed.canChangeSize());
    fixed.chooseSize("50x70");
    QVERIFY(testing::waitUntilIdle(*fixture.session));
    QCOMPARE(fixture.sizeChanges, 2);
    QCOMPARE(fixed.paper(), std::string("50x70"));

    // A row's note says when the photos are laid out again.
    QCOMPARE(fixed.sizeRowNote("70x100"), PaperSystem::sizeNote("70x100").value_or(QString()));
    QCOMPARE(fixed.sizeRowNote("US18x24"),
             *PaperSystem::sizeNote("US18x24") + u" Another shape: the photos are laid out again on the Fine-tune step."_s);
    QCOMPARE(fixed.sizeRowNote("Q9"), u"Another shape: the photos are laid out again on the Fine-tune step."_s);
}

void PrintOrderPanelTest::offersFixedSizesWithoutACatalogue()
{
    const struct {
        const char* system;
        std::optional<JSON> catalogue;
        std::vector<std::string> sizes;
    } cases[] = {
        {"us", std::nullopt, {"US11x17", "US18x24", "US24x36"}},
        {"iso", std::nullopt, {"A3", "A2", "50x70", "70x100", "A0"}},
        {"iso", JSON::object({{"print", JSON::object({{"sizes", JSON::array()}})}}), {"A3", "A2", "50x70", "70x100", "A0"}},
        // The catalogue's steps of the system in use, smallest first.
        {"iso", testing::orderCatalogue(), {"50x70", "70x100"}},
    };
    const testing::IcuDefaults locale("en_NL");
    for (const auto& c : cases) {
        setStudioPref(u"studio.paperSystem"_s, QString::fromLatin1(c.system));
        Catalog::setRaw(c.catalogue);
        QCOMPARE(PrintOrderPanel::chooserSizes(), c.sizes);
    }
    Catalog::setRaw(std::nullopt);
}

RIRAZOVAR_QT_TEST(PrintOrderPanelTest)

}  // namespace rirazovar

#include "print_order_panel_test.moc"
