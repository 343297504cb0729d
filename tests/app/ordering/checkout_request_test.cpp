#include "app/ordering/checkout_request.h"

#include <QTest>

#include "app/base/interface_language.h"
#include "engine/core/json_members.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

QString canonical(const JSON& value) { return QString::fromStdString(value.pythonCanonicalText()); }

// The keys of an object in its own order.
QStringList keysOf(const JSON& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.asObject().value_or({}))
        keys << QString::fromStdString(key);
    return keys;
}

// An order as a buyer leaves it: every field filled, nothing to trim.
CheckoutRequest plainRequest()
{
    CheckoutRequest request;
    request.terms = AcceptedContract{"2024-06", std::string(64, 'a'), "en"};
    request.quoteID = "q-nl";
    request.address = {u"Anna Jansen"_s, u"Dam 1"_s, QString(), u"1012 JS"_s, u"Amsterdam"_s, QString(), QString()};
    request.country = u"NL"_s;
    request.copies = 2;
    request.approved = true;
    return request;
}

// n characters of a text that repeats one user-perceived character.
QString repeated(const QString& character, int count) { return character.repeated(count); }

}  // namespace

class CheckoutRequestTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }

    void sendsTheOrderInTheShopsOrder();
    void trimsAndCutsWhatWasTyped();
    void recordsTheNewCheckout();
    void writesTheAddressOnOneLine();
};

void CheckoutRequestTest::sendsTheOrderInTheShopsOrder()
{
    // The whole body: the accepted terms at the top level in their own order, then the approval; no
    // optional member is sent empty, and every address member is sent, empty ones empty. (The text on
    // the wire is canonical, its keys sorted; the order is the body's own.)
    const JSON plain = plainRequest().body();
    QCOMPARE(keysOf(plain), (QStringList{"locale", "print", "terms_version", "terms_sha256", "terms_accepted", "approved"}));
    const JSON plainPrint = *plain["print"];
    QCOMPARE(keysOf(plainPrint), (QStringList{"quote_id", "shipping_address", "quantity"}));
    QCOMPARE(keysOf(*plainPrint["shipping_address"]),
             (QStringList{"name", "line1", "line2", "city", "postal_code", "state", "country", "phone"}));
    QCOMPARE(canonical(plain),
             uR"({"approved": true, "locale": "en", "print": {"quantity": 2, "quote_id": "q-nl", "shipping_address": )"
             uR"({"city": "Amsterdam", "country": "NL", "line1": "Dam 1", "line2": "", "name": "Anna Jansen", "phone": "", )"
             uR"("postal_code": "1012 JS", "state": ""}}, "terms_accepted": true, )"
             uR"("terms_sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "terms_version": "2024-06"})"_s);

    // The optional members, each present when given, in their places.
    CheckoutRequest request = plainRequest();
    request.instructions = u"Ring twice"_s;
    request.note = u"Happy birthday!"_s;
    request.email = u"  anna@example.org \t"_s;
    request.giftCode = u"GIFT-2024 "_s;
    const JSON body = request.body();
    QCOMPARE(keysOf(body), (QStringList{"locale", "print", "terms_version", "terms_sha256", "terms_accepted", "approved",
                                "email", "gift_code"}));
    QCOMPARE(keysOf(*body["print"]),
             (QStringList{"quote_id", "shipping_address", "quantity", "delivery_instructions", "note"}));
    // The e-mail address trimmed; the gift code exactly as typed.
    QCOMPARE(stringMember(body, "email"), std::optional<std::string>("anna@example.org"));
    QCOMPARE(stringMember(body, "gift_code"), std::optional<std::string>("GIFT-2024 "));

    // Without the approval (which the panel never sends), no "approved".
    request.approved = false;
    QVERIFY(request.body().find("approved") == nullptr);
}

void CheckoutRequestTest::trimsAndCutsWhatWasTyped()
{
    const QString accented = u"e\u0301"_s;            // é as a letter and its accent: one character
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;  // one emoji of three people
    const struct {
        const char* name;
        QString instructions;
        QString note;
        std::optional<QString> sentInstructions;  // none: not sent
        std::optional<QString> sentNote;
    } cases[] = {
        {"as typed", u"Ring twice"_s, u"For Mum"_s, u"Ring twice"_s, u"For Mum"_s},
        {"spaces and line breaks trimmed", u" \t\nRing twice\n "_s, u"\u2028For Mum \r\n"_s, u"Ring twice"_s, u"For Mum"_s},
        {"inner line breaks kept", u"Ring\ntwice"_s, u"For\r\nMum"_s, u"Ring\ntwice"_s, u"For\r\nMum"_s},
        {"only white space: not sent", u" \n\t "_s, u"\r\n\u00a0"_s, std::nullopt, std::nullopt},
        {"250 and 301 characters", repeated(u"x"_s, 250), repeated(u"y"_s, 301), repeated(u"x"_s, 200),
         repeated(u"y"_s, 300)},
        {"accents count once", repeated(accented, 201), repeated(accented, 300), repeated(accented, 200),
         repeated(accented, 300)},
        {"emoji count once", repeated(family, 250), u"  "_s + repeated(family, 301), repeated(family, 200),
         repeated(family, 300)},
    };
    for (const auto& c : cases) {
        CheckoutRequest request = plainRequest();
        request.instructions = c.instructions;
        request.note = c.note;
        const JSON print = *request.body()["print"];
        const auto sent = [&](const char* key) {
            const auto text = stringMember(print, key);
            return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
        };
        QVERIFY2(sent("delivery_instructions") == c.sentInstructions, c.name);
        QVERIFY2(sent("note") == c.sentNote, c.name);
    }

    // Every address field trimmed of spaces and tabs, line breaks kept.
    CheckoutRequest request = plainRequest();
    request.address = {u" Anna\t"_s, u"\tDam 1 "_s, u" 3rd floor"_s, u" 1012 JS "_s, u"Amsterdam  "_s, u" NH"_s, u" +31 6 1234 5678 "_s};
    request.country = u" NL "_s;
    const JSON print = *request.body()["print"];
    QCOMPARE(canonical(*print.find("shipping_address")),
             uR"({"city": "Amsterdam", "country": "NL", "line1": "Dam 1", "line2": "3rd floor", "name": "Anna", )"
             uR"("phone": "+31 6 1234 5678", "postal_code": "1012 JS", "state": "NH"})"_s);
}

void CheckoutRequestTest::recordsTheNewCheckout()
{
    const testing::IcuDefaults region("en_GB");
    // 2024-06-01 12:30:05 UTC, a fraction of a second later.
    const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1717245005250));
    CheckoutRequest request = plainRequest();
    request.note = u"  For Mum\t"_s;
    request.instructions = u"Ring twice"_s;
    request.giftCode = u"GIFT"_s;
    request.email = u"anna@example.org"_s;
    const JSON offer = JSON::object({{"quote_id", "q-nl"}, {"price_cents", 8900}, {"currency", "EUR"},
                                     {"pdf_profile", "prodigi"}, {"made_in", "NL"},
                                     {"delivery", JSON::object({{"earliest", "2024-06-07"}, {"latest", "2024-06-11"}})}});

    // The fourteen members in their order, then the days of the delivery; the gift note trimmed, nothing
    // else typed but the address.
    const JSON record = request.record("co_1", JSON::object({{"checkout_id", "co_1"}, {"total_cents", 9400}}), offer,
                                       "50x70", u"oak"_s, now);
    QCOMPARE(keysOf(record), (QStringList{"checkout_id", "paper", "frame", "country", "quantity", "price_cents", "currency",
                                          "address", "created_at", "status", "pdf_profile", "made_in", "arrival", "note",
                                          "delivery"}));
    const auto member = [&](const char* key) { return canonical(memberOrNull(record, key)); };
    const QStringList values{member("checkout_id"), member("paper"), member("frame"), member("country"),
                             member("quantity"), member("price_cents"), member("currency"), member("address"),
                             member("created_at"), member("status"), member("pdf_profile"), member("made_in"),
                             member("note")};
    QCOMPARE(values, (QStringList{"\"co_1\"", "\"50x70\"", "\"oak\"", "\"NL\"", "2", "9400", "\"EUR\"",
                                  "\"Anna Jansen, Dam 1, 1012 JS Amsterdam, Netherlands\"", "\"2024-06-01T12:30:05Z\"",
                                  "\"open\"", "\"prodigi\"", "\"NL\"", "\"For Mum\""}));
    QCOMPARE(stringMember(record, "arrival").value_or("-").substr(0, 8), std::string("Arrives "));
    QCOMPARE(member("delivery"), uR"({"earliest": "2024-06-07", "latest": "2024-06-11"})"_s);

    // The price and the profile: the answer's, else the offer's; the currency and the country of make
    // as the offer has them.
    const struct {
        const char* name;
        JSON answer;
        JSON offer;
        const char* price;
        const char* currency;
        const char* profile;
        const char* madeIn;
        bool arrival;
    } cases[] = {
        {"the answer's total", JSON::object({{"total_cents", 0}, {"price_cents", 100}, {"pdf_profile", "framer"}}), offer,
         "0", "\"EUR\"", "\"framer\"", "\"NL\"", true},
        {"the answer's price", JSON::object({{"total_cents", "soon"}, {"price_cents", 8800.5}}), offer, "8800.5",
         "\"EUR\"", "\"prodigi\"", "\"NL\"", true},
        {"the offer's price", JSON::object({{"pdf_profile", 7}}), offer, "8900", "\"EUR\"", "\"prodigi\"", "\"NL\"", true},
        {"neither", JSON::object(), JSON::object({{"quote_id", "q"}, {"currency", "USD"}, {"pdf_profile", JSON()}}),
         "null", "\"USD\"", "\"gelato\"", "null", false},
        {"no currency", JSON::object(), JSON::object({{"quote_id", "q"}, {"price_cents", 5}, {"currency", JSON()}}), "5",
         "\"EUR\"", "\"gelato\"", "null", false},
    };
    for (const auto& c : cases) {
        const JSON made = request.record("co_2", c.answer, c.offer, "A3", u"none"_s, now);
        const auto member = [&](const char* key) { return canonical(memberOrNull(made, key)); };
        QCOMPARE(member("price_cents"), QString::fromLatin1(c.price));
        QCOMPARE(member("currency"), QString::fromLatin1(c.currency));
        QCOMPARE(member("pdf_profile"), QString::fromLatin1(c.profile));
        QCOMPARE(member("made_in"), QString::fromLatin1(c.madeIn));
        QVERIFY2(made["arrival"]->isNull() != c.arrival, c.name);
        QVERIFY2(made["delivery"]->isNull() != c.arrival, c.name);
    }

    // Working days from the day of the order: the days they reach where the buyer is, two weekends
    // passed over. 1 June 2024 is a Saturday.
    const JSON counted = request.record("co_3", JSON::object(), JSON::object({{"quote_id", "q"}, {"delivery_days", JSON::array({3, 5})}}),
                                        "A3", u"none"_s, now);
    QCOMPARE(canonical(memberOrNull(counted, "delivery")), uR"({"earliest": "2024-06-05", "latest": "2024-06-07"})"_s);
}

void CheckoutRequestTest::writesTheAddressOnOneLine()
{
    const struct {
        const char* locale;
        PrintOrderSheet::Address address;
        const char* country;
        QString line;
    } cases[] = {
        {"en_GB", {u"Anna"_s, u"Dam 1"_s, u"3rd floor"_s, u"1012 JS"_s, u"Amsterdam"_s, QString(), u"+31"_s}, "NL",
         u"Anna, Dam 1, 3rd floor, 1012 JS Amsterdam, Netherlands"_s},
        {"de_DE", {u"Anna"_s, u"Dam 1"_s, QString(), u"1012 JS"_s, u"Amsterdam"_s, QString(), QString()}, "NL",
         u"Anna, Dam 1, 1012 JS Amsterdam, Niederlande"_s},
        // Parts blank after trimming are left out; the postcode and city pair is trimmed as one.
        {"en_US", {u" Ann "_s, u"12 Main St"_s, u" \t"_s, u" "_s, u"Springfield "_s, u"IL"_s, QString()}, "US",
         u"Ann, 12 Main St, Springfield, IL, United States"_s},
        {"en_US", {u"Ann"_s, u"1 Road"_s, QString(), u"123"_s, QString(), QString(), QString()}, "XZ",
         u"Ann, 1 Road, 123, XZ"_s},
    };
    for (const auto& c : cases) {
        const testing::IcuDefaults region(c.locale);
        QCOMPARE(CheckoutRequest::oneLineAddress(c.address, QString::fromLatin1(c.country)), c.line);
    }
}

RIRAZOVAR_QT_TEST(CheckoutRequestTest)

}  // namespace rirazovar

#include "checkout_request_test.moc"
