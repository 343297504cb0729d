#include "app/ordering/delivery_countries.h"

#include <QTest>
#include <string>
#include <vector>

#include "app/base/interface_language.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

// A catalogue that delivers prints to the countries, in this order.
void deliverTo(const std::vector<std::string>& countries)
{
    Catalog::setRaw(JSON::object({{"print", JSON::object({{"launch_countries", JSON::strings(countries)}})}}));
}

}  // namespace

class DeliveryCountriesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        installInterfaceLanguage("en");
        Catalog::setRaw(std::nullopt);
    }
    void formatsListsInOneLocalePerLanguage();
    void namesTheCountriesByCode();
    void namesTheCountriesByRegionName();
    void speaksEachLanguage();
};

void DeliveryCountriesTest::formatsListsInOneLocalePerLanguage()
{
    const struct {
        const char* language;
        const char* locale;
    } cases[] = {
        {"en", "en_GB"}, {"nl", "nl_NL"}, {"de", "de_DE"}, {"fr", "fr_FR"}, {"es", "es_ES"},
        {"it", "it_IT"}, {"pt", "pt_BR"},
        // A language the shop does not speak is English to it.
        {"zh", "en_GB"},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        QCOMPARE(deliveryListLocale().getName(), c.locale);
    }
}

void DeliveryCountriesTest::namesTheCountriesByCode()
{
    const struct {
        std::vector<std::string> countries;
        QString phrase;
    } cases[] = {
        // No comma before "and": the list is British.
        {{"NL", "BE", "DE", "FR", "US"}, u"in NL, BE, DE, FR and the US"_s},
        {{"US", "NL"}, u"in the US and NL"_s},
        {{"DE"}, u"in DE"_s},
        // Only "US" itself is the US.
        {{"us", "GB"}, u"in us and GB"_s},
        {{}, u"in "_s},
    };
    for (const auto& c : cases) {
        deliverTo(c.countries);
        QCOMPARE(deliveryCountriesPhrase(), c.phrase);
    }
    // With the shop's own catalogue gone, there is nowhere to name.
    Catalog::setRaw(std::nullopt);
    QCOMPARE(deliveryCountriesPhrase(), u"in "_s);
}

void DeliveryCountriesTest::namesTheCountriesByRegionName()
{
    const struct {
        std::vector<std::string> countries;
        QString names;
    } cases[] = {
        {{"NL", "BE", "DE", "FR", "US"}, u"Netherlands, Belgium, Germany, France and United States"_s},
        {{"GB"}, u"United Kingdom"_s},
        // A region ICU cannot name stays its code.
        {{"DE", "QQ"}, u"Germany and QQ"_s},
        {{}, u""_s},
    };
    for (const auto& c : cases) {
        deliverTo(c.countries);
        QCOMPARE(deliveryCountryNames(), c.names);
    }
}

void DeliveryCountriesTest::speaksEachLanguage()
{
    deliverTo({"NL", "BE", "DE", "FR", "US"});
    const struct {
        const char* language;
        QString phrase;
        QString names;
    } cases[] = {
        {"de", u"in NL, BE, DE, FR und die\u00A0USA"_s, u"Niederlande, Belgien, Deutschland, Frankreich und Vereinigte Staaten"_s},
        {"nl", u"in NL, BE, DE, FR en de\u00A0VS"_s, u"Nederland, België, Duitsland, Frankrijk en Verenigde Staten"_s},
        {"fr", u"vers NL, BE, DE, FR et les\u00A0États-Unis"_s, u"Pays-Bas, Belgique, Allemagne, France et États-Unis"_s},
        // A language the shop does not speak: English texts, British lists.
        {"zh", u"in NL, BE, DE, FR and the US"_s, u"Netherlands, Belgium, Germany, France and United States"_s},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        QCOMPARE(deliveryCountriesPhrase(), c.phrase);
        QCOMPARE(deliveryCountryNames(), c.names);
    }
}

RIRAZOVAR_QT_TEST(DeliveryCountriesTest)

}  // namespace rirazovar

#include "delivery_countries_test.moc"
