#include "app/look/studio_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// The value of one axis of a face, read back from FreeType.
std::optional<double> axisValue(const Font& font, const char* tag)
{
    const auto axes = font.axes();
    const auto values = font.coordinates();
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].tag == Font::tag(tag))
            return values[i];
    return std::nullopt;
}

std::optional<double> axisDefault(const Font& font, const char* tag)
{
    for (const auto& axis : font.axes())
        if (axis.tag == Font::tag(tag))
            return axis.defaultValue;
    return std::nullopt;
}

}  // namespace

class StudioFontsTest : public QObject {
    Q_OBJECT
private slots:
    void frauncesSetsWeightAndOpticalSizeOnTheUprightFace();
    void theTitleFontsAreFrauncesSemibold();
    void withoutItsFilesFrauncesIsTheDesktopsSerif();
    void charactersTheFaceLacksComeFromTheSerif();
    void theFontFilesAreRegisteredAndReadOnce();
    void textStylesFollowTheBodyText();
};

void StudioFontsTest::frauncesSetsWeightAndOpticalSizeOnTheUprightFace()
{
    const struct {
        double size;
        double weight;
        bool italic;
        std::optional<double> opsz;  // none: the axis stays at its default
    } cases[] = {
        {6, 600, false, 9},    {9, 600, false, 9},    {15, 600, false, 15}, {22.5, 500, false, 22.5},
        {144, 600, false, 144}, {200, 600, false, 144}, {6, 500, true, std::nullopt}, {200, 500, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto font = StudioFont::fraunces(c.size, c.weight, c.italic);
        const QString name = QString("%1 pt, %2, %3").arg(c.size).arg(c.weight).arg(c.italic ? "italic" : "upright");
        QVERIFY2(font.face().has_value(), qPrintable(name));
        QCOMPARE(font.size(), c.size);
        QCOMPARE(font.face()->size(), c.size);
        QCOMPARE(axisValue(*font.face(), "wght"), std::optional<double>(c.weight));
        const auto opsz = axisValue(*font.face(), "opsz");
        QVERIFY2(opsz.has_value(), qPrintable(name));
        QVERIFY2(*opsz == c.opsz.value_or(*axisDefault(*font.face(), "opsz")), qPrintable(name));
        QVERIFY2(font.ascent() > 0.7 * c.size && font.descent() > 0.1 * c.size, qPrintable(name));
    }
    // A large italic keeps the face's own optical size, where the upright asks for its largest.
    QCOMPARE(axisValue(*StudioFont::fraunces(200, 500, true).face(), "opsz"), std::optional<double>(9));
}

void StudioFontsTest::theTitleFontsAreFrauncesSemibold()
{
    const struct {
        const StudioFont* font;
        double size;
    } cases[] = {{&StudioFont::studioSmallTitle(), 15}, {&StudioFont::studioTitle(), 22}, {&StudioFont::studioLargeTitle(), 28}};
    for (const auto& c : cases) {
        QCOMPARE(c.font->size(), c.size);
        QVERIFY(c.font->face().has_value());
        QCOMPARE(axisValue(*c.font->face(), "wght"), std::optional<double>(600));
        QCOMPARE(axisValue(*c.font->face(), "opsz"), std::optional<double>(c.size));
    }
    // Made once: the same object each time.
    QCOMPARE(&StudioFont::studioTitle(), &StudioFont::studioTitle());
}

void StudioFontsTest::withoutItsFilesFrauncesIsTheDesktopsSerif()
{
    QTemporaryDir empty;
    const FrauncesFaces faces(empty.path().toStdString());
    QVERIFY(!faces.hasUpright() && !faces.hasItalic());
    for (const bool italic : {false, true}) {
        const auto font = faces.font(22, 500, italic);
        QVERIFY(!font.face().has_value());
        QCOMPARE(font.fallback().weight(), QFont::DemiBold);
        QCOMPARE(font.fallback().italic(), italic);
        QCOMPARE(font.fallback().styleHint(), QFont::Serif);
        QVERIFY(std::abs(PlatformText::pixels(font.fallback()) - 22) < 0.01);
        // It still draws.
        const auto outline = font.outline(u"Anna");
        QVERIFY(outline.advance > 20);
        QVERIFY(!outline.path.isEmpty());
    }
}

void StudioFontsTest::charactersTheFaceLacksComeFromTheSerif()
{
    const auto font = StudioFont::fraunces(20, 600, false);
    // Fraunces holds the Latin letters; Greek comes from the desktop's serif, in the same line.
    const auto latin = font.outline(u"Ana");
    const auto mixed = font.outline(u"Ana Ωμέγα");
    QVERIFY(mixed.advance > latin.advance + 40);
    QVERIFY(mixed.path.boundingRect().width() > latin.path.boundingRect().width() + 40);
    // Tracking widens every gap but the last.
    const auto tracked = font.outline(u"Ana", 2);
    QVERIFY(std::abs(tracked.advance - (latin.advance + 4)) < 0.01);
}

void StudioFontsTest::theFontFilesAreRegisteredAndReadOnce()
{
    registerAppFonts();
    const QStringList families = QFontDatabase::families();
    QVERIFY2(families.contains("Archivo Black"), qPrintable(families.join(", ")));
    QVERIFY2(families.contains("Playfair Display"), qPrintable(families.join(", ")));
    QCOMPARE(QFontInfo(archivoBlackFont(30)).family(), QString("Archivo Black"));
    const QFontInfo playfair(playfairDisplayItalicFont(30));
    QCOMPARE(playfair.family(), QString("Playfair Display"));
    QVERIFY(playfair.italic());

    // The Fraunces files are read once, whatever is asked of them afterwards.
    (void)StudioFont::fraunces(12, 500, false);
    const auto reads = StudioFont::filesRead();
    const auto faces = StudioFont::facesMade();
    for (const double size : {10.0, 30.0, 70.0})
        (void)StudioFont::fraunces(size, 600, size > 20);
    QCOMPARE(StudioFont::filesRead(), reads);
    QCOMPARE(StudioFont::facesMade(), faces + 3);
}

void StudioFontsTest::textStylesFollowTheBodyText()
{
    const double body = PlatformText::pixels(PlatformText::body());
    QVERIFY(std::abs(PlatformText::pixels(PlatformText::callout()) - body * 12 / 13) < 0.01);
    QVERIFY(std::abs(PlatformText::pixels(PlatformText::caption()) - body * 10 / 13) < 0.01);
    QVERIFY(std::abs(PlatformText::pixels(PlatformText::sized(QFont(), 17.5)) - 17.5) < 0.01);

    // The whole table: each style by its kind and by its function, sized against the body's size.
    const struct {
        PlatformText::Kind kind;
        QFont (*font)();
        double points;
        QFont::Weight weight;
    } cases[] = {
        {PlatformText::Kind::body, PlatformText::body, 13, QFont::Normal},
        {PlatformText::Kind::headline, PlatformText::headline, 13, QFont::Bold},
        {PlatformText::Kind::subheadline, PlatformText::subheadline, 11, QFont::Normal},
        {PlatformText::Kind::callout, PlatformText::callout, 12, QFont::Normal},
        {PlatformText::Kind::caption, PlatformText::caption, 10, QFont::Normal},
        {PlatformText::Kind::caption2, PlatformText::caption2, 10, QFont::Normal},
        {PlatformText::Kind::title3, PlatformText::title3, 15, QFont::Normal},
    };
    QCOMPARE(PlatformText::table().size(), std::size(cases));
    for (const auto& c : cases) {
        const auto& style = PlatformText::table()[static_cast<std::size_t>(c.kind)];
        QVERIFY2(style.kind == c.kind && style.points == c.points, style.name);
        for (const QFont& font : {PlatformText::font(c.kind), c.font()}) {
            QVERIFY2(std::abs(PlatformText::pixels(font) - body * c.points / 13) < 0.01, style.name);
            QVERIFY2(font.weight() == c.weight, style.name);
            QCOMPARE(font.family(), PlatformText::body().family());
        }
    }
}

RIRAZOVAR_QT_TEST(StudioFontsTest)

}  // namespace rirazovar

#include "studio_fonts_test.moc"
