#include "app/friends/friend_link.h"

#include <QTest>
#include <zbar.h>

#include "app/friends/friend_link_store.h"
#include "app/friends/qr_image.h"
#include "app/ordering/purchases.h"
#include "engine/core/base64.h"
#include "engine/sharing/drop_format.h"
#include "tests/app/friends/friend_links_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;
using Time = FriendLink::Time;

Time at(std::int64_t secondsSince1970, std::int64_t microseconds = 0)
{
    return Time(std::chrono::seconds(secondsSince1970) + std::chrono::microseconds(microseconds));
}

FriendLink sampleLink()
{
    return FriendLink{"AAAAAAAAAAAAAAAAAAAAAA", "f00d", LinkKey::generate().raw(), "owner-token", "Photos for Anna",
                      "2024-05-08T12:00:00Z", at(1714566605, 250000)};
}

// The shop's base address is the text while the value lives.
class APIBase {
public:
    explicit APIBase(const QString& text) : saved_(Purchases::configuration())
    {
        Purchases::configuration().apiBase = text;
    }
    ~APIBase() { Purchases::configuration() = saved_; }

private:
    Purchases::Configuration saved_;
};

// The text of the QR code in the image, read by ZBar; none when it finds no QR code.
std::optional<std::string> decodedQR(const QImage& picture)
{
    using namespace zbar;  // its C interface, which C++ sees in its namespace
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()));
    zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    std::optional<std::string> text;
    if (zbar_scan_image(scanner, image) > 0) {
        const zbar_symbol_t* symbol = zbar_image_first_symbol(image);
        if (symbol != nullptr && zbar_symbol_get_type(symbol) == ZBAR_QRCODE)
            text = std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

}  // namespace

class FriendLinkTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheStoredFormThroughARoundTrip();
    void refusesARecordWithAFieldMissingOrOfAnotherKind();
    void readsTheExpiryAsAnInternetDateTime();
    void sharesOnTheWebsiteOfTheServiceHost();
    void hasNoAddressWithoutAValidKey();
    void drawsAQRCodeThatReadsBackAsTheAddress();
};

void FriendLinkTest::keepsTheStoredFormThroughARoundTrip()
{
    const FriendLink link = sampleLink();
    const JSON stored = link.stored();
    QCOMPARE(stored.keys().size(), std::size_t{7});
    for (const char* key : {"dropID", "projectID", "privateKeyRaw", "ownerToken", "title", "expiresAt", "created"})
        QVERIFY2(stored.find(key) != nullptr, key);
    // The key as standard Base64 with its padding; the time in seconds since 2001.
    QCOMPARE(stored.find("privateKeyRaw")->asString(), std::optional(Base64::encoded(link.privateKeyRaw)));
    QVERIFY(stored.find("privateKeyRaw")->asString()->ends_with("="));
    QCOMPARE(*stored.find("created")->asDouble(), 1714566605.25 - 978307200);

    const auto read = FriendLink::fromStored(JSON::parse(stored.pythonCanonicalText()));
    QVERIFY(read.has_value());
    QVERIFY(*read == link);
    // Members in another order and members of a later form are read all the same.
    JSON reordered = JSON::parse(stored.pythonFileText());
    reordered.set("note", "from a later version");
    QVERIFY(FriendLink::fromStored(reordered) == link);
    // The creation time survives in whole microseconds.
    QCOMPARE(timeSince2001(secondsSince2001(at(1714566605, 123456))), at(1714566605, 123456));
}

void FriendLinkTest::refusesARecordWithAFieldMissingOrOfAnotherKind()
{
    const JSON stored = sampleLink().stored();
    const struct {
        const char* key;
        std::optional<JSON> value;  // none: the member is left out
    } cases[] = {
        {"dropID", std::nullopt},      {"projectID", std::nullopt},   {"privateKeyRaw", std::nullopt},
        {"ownerToken", std::nullopt},  {"title", std::nullopt},       {"expiresAt", std::nullopt},
        {"created", std::nullopt},     {"created", JSON("737000000")}, {"title", JSON(3)},
        {"dropID", JSON()},            {"privateKeyRaw", JSON("not base64!")},
        {"privateKeyRaw", JSON(JSON::array({1, 2}))},
    };
    for (const auto& c : cases) {
        JSON changed = stored;
        if (c.value)
            changed.set(c.key, *c.value);
        else
            changed.remove(c.key);
        QVERIFY2(!FriendLink::fromStored(changed).has_value(), c.key);
    }
    QVERIFY(!FriendLink::fromStored(JSON::array({stored})).has_value());
}

void FriendLinkTest::readsTheExpiryAsAnInternetDateTime()
{
    const struct {
        const char* text;
        std::optional<Time> date;
    } cases[] = {
        {"2024-05-08T12:00:00Z", at(1715169600)},
        {"2024-05-08T12:00:00.250Z", at(1715169600, 250000)},
        {"2024-05-08T12:00:00.123456789Z", at(1715169600, 123456)},
        {"2024-05-08T14:30:00+02:30", at(1715169600)},
        {"2024-05-08T09:00:00-03:00", at(1715169600)},
        {"2024-02-29T00:00:00Z", at(1709164800)},
        {"2024-05-08 12:00:00", std::nullopt},
        {"2024-05-08T12:00:00", std::nullopt},
        {"2024-05-08T12:00Z", std::nullopt},
        {"2024-05-08T12:00:00.Z", std::nullopt},
        {"2023-02-29T12:00:00Z", std::nullopt},
        {"2024-05-08T24:00:00Z", std::nullopt},
        {"2024-05-08T12:00:00Z ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        FriendLink link = sampleLink();
        link.expiresAt = c.text;
        QVERIFY2(link.expiryDate() == c.date, c.text);
    }
}

void FriendLinkTest::sharesOnTheWebsiteOfTheServiceHost()
{
    FriendLink link = sampleLink();
    link.title = "Photos for Anna & Ben";
    const std::string key = DropFormat::base64url(link.key()->publicKeyX963());
    const std::string fragment = "#d=AAAAAAAAAAAAAAAAAAAAAA&k=" + key + "&t=Photos%20for%20Anna%20%26%20Ben";
    std::string fallback;
    {
        const APIBase none("");
        fallback = Purchases::websiteHost().toStdString();
    }
    const struct {
        const char* base;
        std::string address;
    } cases[] = {
        {"https://api.rirazovar.com/v1/", "https://www.rirazovar.com/drop/" + fragment},
        {"https://shop.example.org", "https://shop.example.org/drop/" + fragment},
        {"https://api.api.example.org/", "https://www.www.example.org/drop/" + fragment},
        {"", "https://" + fallback + "/drop/" + fragment},
        {"http://api.rirazovar.com/", "https://" + fallback + "/drop/" + fragment},
    };
    for (const auto& c : cases) {
        const APIBase base(c.base);
        const auto address = link.shareURL();
        QVERIFY2(address.has_value(), c.base);
        QCOMPARE(address->text(), c.address);
    }
}

void FriendLinkTest::hasNoAddressWithoutAValidKey()
{
    FriendLink link = sampleLink();
    link.privateKeyRaw.pop_back();
    // A record with a 31-byte key reads, and has no address.
    const auto read = FriendLink::fromStored(link.stored());
    QVERIFY(read.has_value());
    QCOMPARE(read->privateKeyRaw.size(), std::size_t{31});
    QVERIFY(!read->key().has_value());
    QVERIFY(!read->shareURL().has_value());
    link.privateKeyRaw = std::vector<std::uint8_t>(32, 0);
    QVERIFY(!link.shareURL().has_value());
}

void FriendLinkTest::drawsAQRCodeThatReadsBackAsTheAddress()
{
    const APIBase base("https://api.rirazovar.com/");
    const QString address = QString::fromStdString(sampleLink().shareURL()->text());
    const auto image = qrImage(address);
    QVERIFY(image.has_value());
    // Whole modules of 8 pixels, with the quiet zone of four white modules round the code.
    QCOMPARE(image->width(), image->height());
    QCOMPARE(image->width() % qrPixelsPerModule, 0);
    const int quiet = qrQuietModules * qrPixelsPerModule;
    for (int y = 0; y < image->height(); ++y)
        for (int x : {0, quiet - 1, image->width() - quiet, image->width() - 1})
            QCOMPARE(image->pixelColor(x, y), QColor(Qt::white));
    QCOMPARE(image->pixelColor(quiet, quiet), QColor(Qt::black));  // the finder pattern's corner
    QCOMPARE(decodedQR(*image), std::optional(address.toStdString()));
    // Text beyond what a QR code holds gives none.
    QVERIFY(!qrImage(QString(8000, QLatin1Char('x'))).has_value());
}

RIRAZOVAR_QT_TEST(FriendLinkTest)

}  // namespace rirazovar

#include "friend_link_test.moc"
