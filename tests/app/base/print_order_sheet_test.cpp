#include "app/base/print_order_sheet.h"

#include <QTest>

#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

JSON parsed(const char* text) { return JSON::parse(std::string_view(text)); }

// The text with the locale's narrow and no-break spaces as plain ones.
QString withPlainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

}  // namespace

class PrintOrderSheetTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void namesTheFrames();
    void formatsPricesInTheUsersLocale();
    void takesTheUpdateOfAStatusAnswer();
    void mergesAnUpdateIntoItsRecord();
    void saysWhereAnOrderStands();
    void remembersTheAddress();
    void comparesStages();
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

void PrintOrderSheetTest::formatsPricesInTheUsersLocale()
{
    const struct {
        const char* locale;
        std::int64_t cents;
        std::optional<QString> currency;
        QString text;
    } cases[] = {
        {"en_US", 4900, std::nullopt, "€49"},
        {"en_US", 4950, std::nullopt, "€49.50"},
        {"en_US", 4905, "EUR", "€49.05"},
        {"en_US", 4900, "USD", "$49"},
        {"en_US", 123456, "CHF", "CHF 1,234.56"},
        {"en_US", 0, std::nullopt, "€0"},
        {"en_US", -150, "EUR", "-€1.50"},
        {"de_DE", 4900, std::nullopt, "49 €"},
        {"de_DE", 4950, "EUR", "49,50 €"},
        {"de_DE", 123456, "CHF", "1.234,56 CHF"},
        {"de_DE", 4900, "USD", "49 $"},
    };
    for (const auto& c : cases) {
        const testing::IcuDefaults locale(c.locale);
        const QString text = withPlainSpaces(PrintOrderSheet::price(c.cents, c.currency));
        QVERIFY2(text == c.text, qPrintable(QStringLiteral("%1 %2: %3").arg(c.locale).arg(c.cents).arg(text)));
    }
}

void PrintOrderSheetTest::takesTheUpdateOfAStatusAnswer()
{
    const struct {
        const char* name;
        const char* answer;
        const char* update;
    } cases[] = {
        {"no order: three members", R"({"checkout_id": "co_1", "status": "paid", "order_number": "R-17", "x": 1})",
         R"({"checkout_id": "co_1", "status": "paid", "order_number": "R-17"})"},
        {"an order with only its status: five, the rest null", R"({"checkout_id": "co_1", "order": {"status": "shipped"}})",
         R"({"checkout_id": "co_1", "status": null, "order_number": null, "order_status": "shipped", "tracking_url": null})"},
        {"a whole order", R"({"order": {"tracking_url": "https://track.example/1", "status": "delivered", "id": 4},
                             "status": "paid", "order_number": 12, "checkout_id": "co_2"})",
         R"({"checkout_id": "co_2", "status": "paid", "order_number": 12, "order_status": "delivered",
             "tracking_url": "https://track.example/1"})"},
        {"an order that is no object", R"({"checkout_id": "co_3", "order": null})",
         R"({"checkout_id": "co_3", "status": null, "order_number": null, "order_status": null, "tracking_url": null})"},
        {"an empty answer", "{}", R"({"checkout_id": null, "status": null, "order_number": null})"},
        {"no object at all", "[1, 2]", R"({"checkout_id": null, "status": null, "order_number": null})"},
    };
    for (const auto& c : cases) {
        const JSON update = PrintOrderSheet::orderUpdate(parsed(c.answer));
        QVERIFY2(update == parsed(c.update), qPrintable(QString(c.name) + ": " +
                                                        QString::fromStdString(update.pythonFileText())));
        QVERIFY2(update.keys() == parsed(c.update).keys(), c.name);
    }
}

void PrintOrderSheetTest::mergesAnUpdateIntoItsRecord()
{
    const char* file = R"([{"checkout_id": "co_1", "paper": "A2", "status": "open", "note": "Hi"},
                           {"paper": "A3", "status": "open"},
                           {"checkout_id": "co_2", "paper": "50x70", "status": "open"},
                           {"checkout_id": "co_1", "paper": "second co_1", "status": "open"}])";
    const struct {
        const char* name;
        const char* update;
        const char* result;
    } cases[] = {
        {"a known record changes in place, its other members and their order kept",
         R"({"checkout_id": "co_1", "status": "paid"})",
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "paid", "note": "Hi"},
             {"paper": "A3", "status": "open"},
             {"checkout_id": "co_2", "paper": "50x70", "status": "open"},
             {"checkout_id": "co_1", "paper": "second co_1", "status": "open"}])"},
        {"new members are appended in the update's order, null overwrites",
         R"({"checkout_id": "co_2", "order_status": "shipped", "paper": null, "tracking_url": "https://t.example"})",
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open", "note": "Hi"},
             {"paper": "A3", "status": "open"},
             {"checkout_id": "co_2", "paper": null, "status": "open", "order_status": "shipped",
              "tracking_url": "https://t.example"},
             {"checkout_id": "co_1", "paper": "second co_1", "status": "open"}])"},
        {"an unknown checkout is appended",
         R"({"checkout_id": "co_9", "status": "paid"})",
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open", "note": "Hi"},
             {"paper": "A3", "status": "open"},
             {"checkout_id": "co_2", "paper": "50x70", "status": "open"},
             {"checkout_id": "co_1", "paper": "second co_1", "status": "open"},
             {"checkout_id": "co_9", "status": "paid"}])"},
        {"without a checkout id text, the first record without one",
         R"({"checkout_id": 7, "status": "expired"})",
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open", "note": "Hi"},
             {"paper": "A3", "status": "expired", "checkout_id": 7},
             {"checkout_id": "co_2", "paper": "50x70", "status": "open"},
             {"checkout_id": "co_1", "paper": "second co_1", "status": "open"}])"},
        {"an update that is no object changes nothing", R"(["co_1", "paid"])", file},
    };
    for (const auto& c : cases) {
        const JSON before = parsed(file);
        const auto records = before.asArray();
        const JSON merged(PrintOrderSheet::merged(JSON::Array(records->begin(), records->end()), parsed(c.update)));
        QVERIFY2(merged.pythonFileText() == parsed(c.result).pythonFileText(),
                 qPrintable(QString(c.name) + ": " + QString::fromStdString(merged.pythonFileText())));
    }
    // Into no records at all, the update is the first.
    const JSON first(PrintOrderSheet::merged({}, parsed(R"({"checkout_id": "co_1"})")));
    QVERIFY(first == parsed(R"([{"checkout_id": "co_1"}])"));
}

void PrintOrderSheetTest::saysWhereAnOrderStands()
{
    const struct {
        const char* record;
        const char* english;
        const char* german;
    } cases[] = {
        {R"({"status": "paid", "order_status": "awaiting_pdf"})", "Paid · waiting for the print file",
         "Bezahlt · wartet auf die Druckdatei"},
        {R"({"status": "paid", "order_status": "ready"})", "Paid · sent to the printer", "Bezahlt · an die Druckerei gesendet"},
        {R"({"order_status": "submitting"})", "Paid · sent to the printer", "Bezahlt · an die Druckerei gesendet"},
        {R"({"order_status": "submitted"})", "Paid · sent to the printer", "Bezahlt · an die Druckerei gesendet"},
        {R"({"status": "paid", "order_status": "in_production"})", "Being printed", "Wird gedruckt"},
        {R"({"order_status": "shipped"})", "Shipped", "Versendet"},
        {R"({"order_status": "delivered", "status": "refunded"})", "Delivered", "Zugestellt"},
        {R"({"order_status": "failed"})", "Needs attention · we’ll email you", "Braucht Aufmerksamkeit · wir schreiben dir eine E-Mail"},
        {R"({"order_status": "cancelled"})", "Cancelled", "Storniert"},
        // An order state the line does not know, or none, falls to the payment's.
        {R"({"status": "paid", "order_status": "on_hold"})", "Paid", "Bezahlt"},
        {R"({"status": "paid", "order_status": 3})", "Paid", "Bezahlt"},
        {R"({"status": "expired", "order_status": null})", "Payment not completed", "Zahlung nicht abgeschlossen"},
        {R"({"status": "refunded"})", "Refunded", "Erstattet"},
        {R"({"status": "open"})", "Waiting for payment", "Wartet auf Zahlung"},
        {R"({"status": "PAID"})", "Waiting for payment", "Wartet auf Zahlung"},
        {R"({"status": null})", "Waiting for payment", "Wartet auf Zahlung"},
        {"{}", "Waiting for payment", "Wartet auf Zahlung"},
        {"[]", "Waiting for payment", "Wartet auf Zahlung"},
    };
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const auto& c : cases) {
            const QString expected = QString::fromUtf8(QByteArrayView(language) == "en" ? c.english : c.german);
            const QString text = PrintOrderSheet::statusText(parsed(c.record));
            QVERIFY2(text == expected, qPrintable(QString(c.record) + " in " + language + ": " + text));
        }
    }
}

void PrintOrderSheetTest::remembersTheAddress()
{
    const testing::TemporaryHome home;
    const PrintOrderSheet::Address empty;
    QCOMPARE(PrintOrderSheet::Address::saved(), empty);

    const PrintOrderSheet::Address address{"Anna Müller", "Hauptstraße 1", "c/o Berg", "10115", "Berlin", "",
                                           "+49 30 1234"};
    address.save();
    QCOMPARE(PrintOrderSheet::Address::saved(), address);
    // Stored as the bytes of the JSON object, under the field names as written.
    const QByteArray stored = appSettings()->value("printAddress").toByteArray();
    QVERIFY(JSON::parse(std::string_view(stored.constData(), std::size_t(stored.size()))) == address.json());
    QVERIFY(address.json().keys() ==
            (std::vector<std::string>{"name", "line1", "line2", "postalCode", "city", "state", "phone"}));

    // What cannot be read back whole is no address.
    const char* unreadable[] = {
        R"({"name": "A", "line1": "B", "line2": "", "postal_code": "1", "city": "C", "state": "", "phone": ""})",
        R"({"name": "A", "line1": "B", "line2": "", "postalCode": 1, "city": "C", "state": "", "phone": ""})",
        R"({"name": "A"})",
        "not json",
        "[]",
    };
    for (const char* bytes : unreadable) {
        appSettings()->setValue("printAddress", QByteArray(bytes));
        QVERIFY2(PrintOrderSheet::Address::saved() == empty, bytes);
    }
}

void PrintOrderSheetTest::comparesStages()
{
    using Stage = PrintOrderSheet::Stage;
    QVERIFY(Stage::preparing("Sending…") == Stage::preparing("Sending…"));
    QVERIFY(Stage::preparing("Sending…") != Stage::preparing("Preparing…"));
    QVERIFY(Stage::preparing("No file") != Stage::unsent("No file"));
    QVERIFY(Stage::paying() == Stage::paying());
    QVERIFY(Stage::paying() != Stage::unsent(""));
    QCOMPARE(Stage::unsent("Offline").text(), QString("Offline"));
}

RIRAZOVAR_QT_TEST(PrintOrderSheetTest)

}  // namespace rirazovar

#include "print_order_sheet_test.moc"
