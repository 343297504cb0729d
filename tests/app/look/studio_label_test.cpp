#include "app/look/studio_label.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

#include "app/look/appearance.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

std::optional<double> labelAxisValue(const StudioFont& font, const char* tag)
{
    if (!font.face())
        return std::nullopt;
    const auto axes = font.face()->axes();
    const auto values = font.face()->coordinates();
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].tag == Font::tag(tag))
            return values[i];
    return std::nullopt;
}

// How many pixels of the image are exactly the colour.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += argb.pixel(x, y) == colour.rgba() ? 1 : 0;
    return count;
}

}  // namespace

class StudioLabelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void headlinesColourTheirAccent();
    void wrapsAtSpacesOnly();
    void laysOutOnlyWhenTheTextOrTheWidthChanges();
    void paintsEachRunInItsColourForTheAppearance();
    void readsAsTextOrAsAHeading();
};

void StudioLabelTest::headlinesColourTheirAccent()
{
    struct Run {
        const char* text;
        double weight;
        bool italic;
        AdaptiveColour colour;
    };
    const struct {
        const char* title;
        const char* accent;
        std::vector<Run> runs;
    } cases[] = {
        {"Anna turns 40", "40", {{"Anna turns ", 600, false, StudioPalette::headlineInk}, {"40", 500, true, StudioPalette::coral}}},
        {"40", "40", {{"", 600, false, StudioPalette::headlineInk}, {"40", 500, true, StudioPalette::coral}}},
        {"Anna turns 40", "Anna", {{"Anna turns 40", 600, false, StudioPalette::headlineInk}}},
        {"Anna turns 40", "", {{"Anna turns 40", 600, false, StudioPalette::headlineInk}}},
        {"Anna", "Anna turns 40", {{"Anna", 600, false, StudioPalette::headlineInk}}},
    };
    for (const auto& c : cases) {
        const auto text = studioHeadline(c.title, c.accent, 32);
        QVERIFY2(text.size() == c.runs.size(), c.title);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const QString name = QString("%1 / %2, run %3").arg(c.title, c.accent).arg(i);
            QCOMPARE(text[i].text, QString(c.runs[i].text));
            QVERIFY2(text[i].colour == c.runs[i].colour, qPrintable(name));
            QCOMPARE(text[i].font.size(), 32.0);
            QCOMPARE(labelAxisValue(text[i].font, "wght"), std::optional<double>(c.runs[i].weight));
            // Only the upright face is given the optical size.
            QCOMPARE(labelAxisValue(text[i].font, "opsz"), std::optional<double>(c.runs[i].italic ? 9 : 32));
        }
    }
}

void StudioLabelTest::wrapsAtSpacesOnly()
{
    StudioLabel label({{"Who, or what, is this poster for?", StudioFont::studioTitle(), StudioPalette::headlineInk}});
    label.resize(label.sizeHint().width() + 10, 100);
    label.show();
    QCOMPARE(label.lineCount(), 1);
    const int oneLine = label.heightForWidth(label.width());

    // Narrower than the text: more lines, each as tall as the first.
    label.resize(label.sizeHint().width() / 2, 100);
    QVERIFY(label.lineCount() >= 2);
    QVERIFY(label.heightForWidth(label.width()) >= 2 * oneLine);

    // Narrower than the widest word: one word a line, never a word broken.
    label.resize(5, 100);
    QCOMPARE(label.lineCount(), 7);
    QCOMPARE(label.minimumSizeHint().height(), label.heightForWidth(label.minimumSizeHint().width()));

    // A run without a space before it stays with its word.
    StudioLabel joined({{"Anna", StudioFont::studioTitle(), StudioPalette::headlineInk},
                        {"’s poster", StudioFont::fraunces(22, 500, true), StudioPalette::coral}});
    joined.resize(5, 100);
    joined.show();
    QCOMPARE(joined.lineCount(), 2);
}

void StudioLabelTest::laysOutOnlyWhenTheTextOrTheWidthChanges()
{
    StudioLabel label(studioHeadline("Anna turns forty this spring", "forty this spring", 28));
    label.resize(220, 120);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const int layouts = label.layoutCount();
    const auto faces = StudioFont::facesMade();
    const auto reads = StudioFont::filesRead();

    for (int i = 0; i < 3; ++i)
        (void)label.grab();
    Appearance::shared().setOverride(true);
    (void)label.grab();
    label.resize(220, 300);  // only taller
    (void)label.grab();
    QCOMPARE(label.layoutCount(), layouts);
    QCOMPARE(StudioFont::facesMade(), faces);
    QCOMPARE(StudioFont::filesRead(), reads);

    label.resize(400, 300);
    QCOMPARE(label.layoutCount(), layouts + 1);
    (void)label.grab();
    QCOMPARE(label.layoutCount(), layouts + 1);

    label.setText({{"Albums", StudioFont::studioSmallTitle(), StudioPalette::secondaryInk}});
    QVERIFY(label.layoutCount() > layouts + 1);
    QCOMPARE(label.plainText(), QString("Albums"));
    QCOMPARE(StudioFont::facesMade(), faces);
}

void StudioLabelTest::paintsEachRunInItsColourForTheAppearance()
{
    StudioLabel label(studioHeadline("Anna turns 40", "40", 48));
    label.resize(label.sizeHint());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QImage image = label.grab().toImage();
        const char* appearance = dark ? "dark" : "light";
        QVERIFY2(pixelsOf(image, StudioPalette::headlineInk.resolved(dark)) > 50, appearance);
        QVERIFY2(pixelsOf(image, StudioPalette::coral.resolved(dark)) > 20, appearance);
        // The other appearance's colours are nowhere.
        QVERIFY2(pixelsOf(image, StudioPalette::coral.resolved(!dark)) == 0, appearance);
    }
}

void StudioLabelTest::readsAsTextOrAsAHeading()
{
    StudioLabel label(studioHeadline("Anna turns 40", "40", 22));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Anna turns 40"));
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    label.setHeading(true);
    QCOMPARE(accessible->role(), QAccessible::Heading);
}

RIRAZOVAR_QT_TEST(StudioLabelTest)

}  // namespace rirazovar

#include "studio_label_test.moc"
