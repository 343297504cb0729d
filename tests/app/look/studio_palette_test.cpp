#include "app/look/studio_palette.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/look/appearance.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class StudioPaletteTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Appearance::shared().setOverride(false); }
    void hexTextsGiveTheirColours();
    void everyColourInBothAppearances();
    void standardWidgetsFollowTheAppearance();
    void coloursMixChannelByChannel();
};

void StudioPaletteTest::hexTextsGiveTheirColours()
{
    const struct {
        const char* text;
        QRgb colour;
    } cases[] = {
        {"F4EDE1", 0xF4EDE1},    {"#F4EDE1", 0xF4EDE1},   {"##F4EDE1##", 0xF4EDE1},  {"f4ede1", 0xF4EDE1},
        {"+1F3270", 0x1F3270},   {"FF1F3270", 0x1F3270},  {"0001F3270", 0x1F3270},   {"1FF1F3270", 0x000000},
        {"ABC", 0x000ABC},       {"", 0x000000},          {"#", 0x000000},           {"zebra", 0x000000},
        {"F4 EDE1", 0x000000},   {"-1", 0x000000},        {"++F4EDE1", 0x000000},    {"#+F4EDE1#", 0xF4EDE1},
        {"F4EDE1#x", 0x000000},  {"0x1F3270", 0x000000},
    };
    for (const auto& c : cases) {
        const QColor colour = colorFromHex(QString::fromUtf8(c.text));
        QVERIFY2(colour == QColor::fromRgb(c.colour), c.text);
        QCOMPARE(colour.alphaF(), 1.0f);
    }
}

void StudioPaletteTest::everyColourInBothAppearances()
{
    const struct {
        const char* name;
        QRgb dark;
        QRgb light;
        double opacity;
    } cases[] = {
        {"paper", 0x151B2D, 0xF4EDE1, 1},          {"card", 0x1B2239, 0xFFFDF8, 1},
        {"wall", 0x101421, 0xE8DCC6, 1},           {"ink", 0xF4EDE1, 0x1C1A17, 1},
        {"headlineInk", 0xF4EDE1, 0x1F3270, 1},    {"navy", 0xF4EDE1, 0x1F3270, 1},
        {"night", 0xF4EDE1, 0x1F3270, 1},          {"blue", 0x466DC2, 0x1F3270, 1},
        {"secondaryInk", 0xC9D5F0, 0x5F584F, 1},   {"tertiaryInk", 0x8592B5, 0x7D746A, 1},
        {"disabledInk", 0xA3AECB, 0x7D746A, 1},    {"coral", 0xE78370, 0xA9483A, 1},
        {"coralInk", 0xF09B89, 0x8E3A2E, 1},       {"flame", 0xF08A5B, 0xE0602A, 1},
        {"butterWash", 0x212A47, 0xFBEFCB, 1},     {"green", 0x9BD6A6, 0x1F6B2E, 1},
        {"butter", 0xF2C95D, 0xF2C95D, 1},         {"darkInk", 0x1C1A17, 0x1C1A17, 1},
        {"buttonFill", 0xE78370, 0xE78370, 1},     {"buttonFillHover", 0xDF6F5B, 0xDF6F5B, 1},
        {"buttonFillPressed", 0xD46450, 0xD46450, 1}, {"red", 0xB3261E, 0xB3261E, 1},
        {"primaryLabel", 0xFFFFFF, 0x000000, 1},   {"coralWash", 0xE78370, 0xA9483A, 0.1},
        {"faintFill", 0xFFFFFF, 0x000000, 0.04},   {"disabledFill", 0xFFFFFF, 0x000000, 0.07},
        {"hairline", 0xFFFFFF, 0x000000, 0.12},    {"strongHairline", 0xFFFFFF, 0x000000, 0.25},
        {"quaternaryFill", 0xFFFFFF, 0x000000, 0.1},
    };
    const auto all = StudioPalette::all();
    QCOMPARE(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& c = cases[i];
        QCOMPARE(all[i].name, c.name);
        for (const bool dark : {true, false}) {
            const QColor colour = all[i].colour.resolved(dark);
            const QString where = QString("%1 in %2").arg(c.name, dark ? "dark" : "light");
            QVERIFY2(colour.rgb() == (0xFF000000 | (dark ? c.dark : c.light)), qPrintable(where));
            QVERIFY2(std::abs(colour.alphaF() - c.opacity) < 0.0001, qPrintable(where));
            // resolved() follows the appearance in use.
            Appearance::shared().setOverride(dark);
            QVERIFY2(all[i].colour.resolved() == colour, qPrintable(where));
        }
    }
}

void StudioPaletteTest::standardWidgetsFollowTheAppearance()
{
    Appearance::shared().setOverride(false);
    installStudioPalette();
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF4EDE1));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0x1C1A17));
    QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0xFFFDF8));
    QCOMPARE(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(0x7D746A));

    QLabel secondary("Albums");
    keepTextColour(secondary, StudioPalette::secondaryInk);
    QCOMPARE(secondary.palette().color(QPalette::WindowText), QColor(0x5F584F));

    Appearance::shared().setOverride(true);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x151B2D));
    QCOMPARE(QApplication::palette().color(QPalette::Text), QColor(0xF4EDE1));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0xE78370));
    QCOMPARE(secondary.palette().color(QPalette::WindowText), QColor(0xC9D5F0));
    // The desktop's dark or light rule reads the studio's own palette the same way.
    QVERIFY(Appearance::isDarkPalette(studioPalette(true)));
    QVERIFY(!Appearance::isDarkPalette(studioPalette(false)));
}

void StudioPaletteTest::coloursMixChannelByChannel()
{
    const QColor from = QColor::fromRgbF(0, 0.2f, 1, 1);
    const QColor to = QColor::fromRgbF(1, 0.6f, 0, 0.5f);
    const struct {
        double amount;
        QColor expected;
    } cases[] = {
        {0, from}, {1, to}, {-0.5, from}, {1.5, to}, {0.5, QColor::fromRgbF(0.5f, 0.4f, 0.5f, 0.75f)},
    };
    for (const auto& c : cases) {
        const QColor mixed = mixedColour(from, to, c.amount);
        const QString name = QString("amount %1: %2").arg(c.amount).arg(mixed.name(QColor::HexArgb));
        QVERIFY2(mixed.rgba() == c.expected.rgba(), qPrintable(name));
    }
}

RIRAZOVAR_QT_TEST(StudioPaletteTest)

}  // namespace rirazovar

#include "studio_palette_test.moc"
