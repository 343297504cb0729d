// The design controls' names, colour wheel, captions and colour texts, and the shared colour window.
#include <QColorDialog>
#include <QTest>

#include "app/design/background_picker.h"
#include "app/design/colour_panel.h"
#include "app/design/design_caption.h"
#include "app/design/text_style_picker.h"
#include "app/look/colour_hex.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class DesignNamesTest : public QObject {
    Q_OBJECT
private slots:
    void groundNames();
    void styleNames();
    void captionsOfDesigns();
    void colourWheel();
    void coloursFromHexTexts();
    void hexTextsOfColours();
    void theColourWindowReportsToItsOneTarget();
};

void DesignNamesTest::groundNames()
{
    const struct {
        const char* ground;
        const char* name;
    } cases[] = {
        {"ivory", "Warm ivory"},       {"white", "Gallery white"},  {"midnight", "Midnight"},
        {"christmas-green", "Christmas green"}, {"soft-pink", "Soft pink"}, {"sea-blue", "Sea blue"},
        {"sand", "Sand"},              {"butter", "Butter"},        {"soft-black", "Soft black"},
        {"light-grey", "Light grey"},  {"photos", "From your photos"}, {"own", "Own colour"},
        {"Ivory", "Own colour"},       {"", "Own colour"},          {"#f2d7d5", "Own colour"},
    };
    for (const auto& c : cases)
        QVERIFY2(BackgroundPicker::groundName(c.ground) == QString::fromUtf8(c.name), c.ground);
}

void DesignNamesTest::styleNames()
{
    const struct {
        const char* style;
        const char* name;
    } cases[] = {
        {"modern", "Modern"},   {"classic", "Classic"}, {"quiet", "Quiet"},         {"festive", "Festive"},
        {"light", "Light"},     {"editorial", "Editorial"},
        {"Modern", "Modern"},  // not in the table: capitalised, not looked up
        {"retro", "Retro"},     {"OLD school", "Old School"}, {"two\twords\nhere", "Two\tWords\nHere"},
        {"semi-bold", "Semi-bold"}, {"", ""},
    };
    for (const auto& c : cases)
        QVERIFY2(TextStylePicker::styleName(c.style) == QString::fromUtf8(c.name), c.style);
}

void DesignNamesTest::captionsOfDesigns()
{
    const struct {
        const char* name;
        PosterDesign design;
        bool orientation;
        const char* caption;
    } cases[] = {
        {"the plain case", {"portrait", "ivory", std::nullopt, "classic", true, "ivory"}, false, "Warm ivory · Classic"},
        {"with the orientation", {"portrait", "ivory", std::nullopt, "classic", true, "ivory"}, true,
         "Portrait · Warm ivory · Classic"},
        {"without the shape", {"portrait", "ivory", std::nullopt, "classic", false, "ivory"}, false,
         "Warm ivory · Classic · without the shape"},
        {"landscape, a suggestion", {"landscape", "ivory", "#c3dbe3", "modern", false, "sea-blue"}, true,
         "Landscape · Sea blue · Modern · without the shape"},
        {"'Portrait' is no portrait", {"Portrait", "white", std::nullopt, "quiet", true, "white"}, true,
         "Landscape · Gallery white · Quiet"},
        {"an empty orientation", {"", "midnight", std::nullopt, "retro", true, "midnight"}, true,
         "Landscape · Midnight · Retro"},
        {"the photos' tone", {"portrait", "ivory", "#8a7b6c", "festive", true, "photos"}, false,
         "From your photos · Festive"},
    };
    for (const auto& c : cases)
        QVERIFY2(DesignCaption::caption(c.design, c.orientation) == QString::fromUtf8(c.caption), c.name);
}

void DesignNamesTest::colourWheel()
{
    const QConicalGradient& wheel = BackgroundPicker::colourWheel();
    QCOMPARE(&wheel, &BackgroundPicker::colourWheel());
    QCOMPARE(wheel.coordinateMode(), QGradient::ObjectBoundingMode);
    QCOMPARE(wheel.center(), QPointF(0.5, 0.5));
    QCOMPARE(wheel.angle(), 0.0);
    const QGradientStops stops = wheel.stops();
    QCOMPARE(stops.size(), 9);
    // Qt turns counter-clockwise: the hues run from the far end, red at both ends.
    const struct {
        double position;
        double hue;
    } expected[] = {{0, 1}, {0.1, 0.9}, {0.22, 0.78}, {0.38, 0.62}, {0.5, 0.5},
                    {0.67, 0.33}, {0.82, 0.18}, {0.9, 0.1}, {1, 0}};
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const QGradientStop& stop = stops[static_cast<qsizetype>(index)];
        const QByteArray name = QByteArray::number(expected[index].position);
        QVERIFY2(std::abs(stop.first - expected[index].position) < 1e-9, name);
        const QColor colour = stop.second.toHsv();
        const double hue = expected[index].hue == 1 ? 0 : expected[index].hue;
        QVERIFY2(std::abs(colour.hsvHueF() - hue) < 0.002, name);
        QVERIFY2(std::abs(colour.hsvSaturationF() - 0.42) < 0.002, name);
        QVERIFY2(std::abs(colour.valueF() - 0.93) < 0.002, name);
        QVERIFY2(colour.alphaF() == 1, name);
    }
}

void DesignNamesTest::coloursFromHexTexts()
{
    // The look's colorFromHex reads the texts of every colour window.
    const QColor orange(255, 128, 0);
    const QColor black(0, 0, 0);
    const struct {
        const char* text;
        QColor colour;
    } cases[] = {
        {"ff8000", orange},   {"#ff8000", orange},  {"##ff8000#", orange}, {"+ff8000", orange},
        {"#FF8000", orange},  {"", black},          {"#", black},          {"xyz", black},
        {"#123456789", black}, {"#abc", QColor(0, 10, 188)}, {"#12ff8000", orange}, {"-0", black},
        {"#ff 8000", black},
    };
    for (const auto& c : cases) {
        const QColor colour = colorFromHex(QString::fromUtf8(c.text));
        QVERIFY2(colour == c.colour, c.text);
        QVERIFY2(colour.alpha() == 255, c.text);
    }
}

void DesignNamesTest::hexTextsOfColours()
{
    const struct {
        const char* name;
        QColor colour;
        std::optional<QString> hex;
    } cases[] = {
        {"orange", QColor::fromRgbF(1, 0.5F, 0), QStringLiteral("#ff8000")},
        {"white", QColor(Qt::white), QStringLiteral("#ffffff")},
        {"an ivory", QColor(0xf6, 0xf2, 0xe9), QStringLiteral("#f6f2e9")},
        {"a grey given as hue, saturation and value", QColor::fromHsvF(0, 0, 0.5F), QStringLiteral("#808080")},
        {"channels beyond 0…1 held in", QColor::fromRgbF(1.25F, -0.5F, 0.2F), QStringLiteral("#ff0033")},
        {"a transparent colour keeps its channels", QColor(10, 20, 30, 0), QStringLiteral("#0a141e")},
        {"no colour", QColor(), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(hexOf(c.colour) == c.hex, c.name);
}

void DesignNamesTest::theColourWindowReportsToItsOneTarget()
{
    ColourPanel& panel = ColourPanel::shared();
    QCOMPARE(&panel, &ColourPanel::shared());
    QColorDialog& window = panel.dialog();
    QCOMPARE(window.windowTitle(), QStringLiteral("Colours"));
    QVERIFY(window.testOption(QColorDialog::NoButtons));
    QVERIFY(window.testOption(QColorDialog::DontUseNativeDialog));
    QVERIFY(!window.testOption(QColorDialog::ShowAlphaChannel));
    QVERIFY(!window.isModal());

    QObject first;
    QObject second;
    std::vector<QString> firstHeard;
    std::vector<QString> secondHeard;
    panel.setTarget(&first, [&](const QColor& colour) { firstHeard.push_back(colour.name()); });
    panel.setColour(QColor(1, 2, 3));
    QCOMPARE(firstHeard, std::vector<QString>{QStringLiteral("#010203")});
    panel.setTarget(&second, [&](const QColor& colour) { secondHeard.push_back(colour.name()); });
    window.setCurrentColor(QColor(4, 5, 6));
    QCOMPARE(firstHeard.size(), std::size_t(1));
    QCOMPARE(secondHeard, std::vector<QString>{QStringLiteral("#040506")});
    {
        QObject gone;
        panel.setTarget(&gone, [&](const QColor& colour) { secondHeard.push_back(colour.name()); });
    }
    window.setCurrentColor(QColor(7, 8, 9));
    QCOMPARE(secondHeard.size(), std::size_t(1));
    QCOMPARE(panel.target(), nullptr);
}

RIRAZOVAR_QT_TEST(DesignNamesTest)

}  // namespace rirazovar

#include "design_names_test.moc"
