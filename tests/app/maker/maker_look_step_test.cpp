#include "app/maker/maker_look_step.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/design/background_picker.h"
#include "app/design/colour_panel.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_colour_panel.h"
#include "engine/project/poster_tables.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;
using Strings = std::vector<std::string>;

// Lets the sample install, the first preview render and the ideas arrive.
void settle(MakerPageFixture& fixture)
{
    for (int round = 0; round < 3; ++round)
        fixture.jobs().finish();
}

Strings swatchIds(const std::vector<MakerSwatch*>& swatches)
{
    Strings ids;
    for (const MakerSwatch* swatch : swatches)
        ids.push_back(swatch->objectName().toStdString());
    return ids;
}

QString hexOfFill(const MakerSwatch& swatch) { return swatch.fill().color().name(); }

// Designs the ideas job hands over instead of the held jobs' two copies of the request's own.
PosterDesign idea(std::string ground, std::string textStyle, bool shapeBehind,
                  std::optional<std::string> background = std::nullopt)
{
    const bool palette = Engine::palettes().contains(ground);
    return PosterDesign("landscape", palette ? ground : "ivory", std::move(background), std::move(textStyle),
                        shapeBehind, std::move(ground));
}

MakerPreviewJobs jobsWithIdeas(const MakerPageFixture& fixture, std::vector<PosterDesign> designs)
{
    MakerPreviewJobs jobs = const_cast<MakerPageFixture&>(fixture).jobs().jobs();
    jobs.ideas = [designs](const MakerIdeasJob&, const std::function<void(std::vector<PosterDesign>)>& made,
                           const std::function<void(std::int64_t, const PillowImage&)>& preview) {
        made(designs);
        for (std::size_t index = 0; index < designs.size(); ++index)
            preview(static_cast<std::int64_t>(index),
                    PillowImage(10, 14, std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(40 * index), 120, 90}));
    };
    return jobs;
}

}  // namespace

class MakerLookStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void swatchesFollowTheKindAndTheChoices();
    void theColourLineNamesTheBackground();
    void thePopoverOffersTenGroundsAndClosesOnAChoice();
    void aToneArrivingRendersAgainOnlyForThePhotosGround();
    void theMosaicTypeKeepsTheShapeBehind();
    void theColourWindowDeliversOneColourPerPause();
    void aColourPickedAfterTheMakerIsGoneIsDropped();
    void ideaTilesShowTheIdeasAndApplyThem();
    void ideasAreAskedForAgainOnlyWhenWhatTheyAreMadeOfChanges();
    void hoverFollowsThePointer();
    void tileProportionsFollowThePaperAndTheShape();
    void shortPaperLabels();
    void titlesKeepTheirSizeWhereTheRowHasRoom();
    void screenshots();
};

void MakerLookStepTest::swatchesFollowTheKindAndTheChoices()
{
    const struct {
        MakerKind kind;
        Strings grounds;
    } cases[] = {
        {MakerKind::birthday, {"ivory", "white", "midnight", "butter"}},
        {MakerKind::christmas, {"ivory", "white", "midnight", "christmas-green"}},
        {MakerKind::memory, {"ivory", "white", "midnight", "light-grey"}},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        maker.changeChoices([&](MakerChoices& choices) { choices.setKind(c.kind); });
        MakerLookStep page(maker);
        const QByteArray kind(c.kind.rawValue().data(), static_cast<qsizetype>(c.kind.rawValue().size()));
        QCOMPARE(swatchIds(page.groundSwatches()), c.grounds);
        const MakerSwatch& fourth = *page.groundSwatches()[3];
        QVERIFY2(fourth.title() == BackgroundPicker::groundName(c.grounds[3]), kind);
        const auto& hex = MakerChoices().backgroundHex(c.grounds[3], std::nullopt);
        QVERIFY2(hex.has_value(), kind);
        QCOMPARE(hexOfFill(fourth), QString::fromStdString(*hex));
    }

    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLookStep page(maker);
    const auto& swatches = page.groundSwatches();
    QCOMPARE(hexOfFill(*swatches[0]), QStringLiteral("#f6f2e9"));
    QCOMPARE(hexOfFill(*swatches[1]), QStringLiteral("#ffffff"));
    QCOMPARE(hexOfFill(*swatches[2]), QStringLiteral("#202b29"));
    QCOMPARE(swatches[0]->title(), QStringLiteral("Warm ivory"));
    QVERIFY(swatches[0]->isChosen());
    QVERIFY(swatches[0]->isChecked());  // what assistive technology reads as selected
    QVERIFY(!swatches[1]->isChosen());

    // Before the photos' tone: dashed, a faint wash, disabled, and the tooltip says why.
    MakerSwatch& photos = page.photosSwatch();
    QCOMPARE(photos.title(), QStringLiteral("From their photos"));
    QVERIFY(photos.isDashed());
    QVERIFY(!photos.isEnabled());
    QCOMPARE(photos.toolTip(), QStringLiteral("When their photos are ready"));
    QCOMPARE(photos.fill().color(), StudioPalette::faintFill.resolved());
    // The own colour shows the wheel of hues until it is the ground.
    MakerSwatch& own = page.ownSwatch();
    QCOMPARE(own.title(), QStringLiteral("Own colour"));
    QVERIFY(own.fill().gradient() != nullptr);
    QCOMPARE(own.fill().gradient()->type(), QGradient::ConicalGradient);
    QVERIFY(!own.isDashed());

    // A click on a swatch chooses its ground, once.
    (void)fixture.takeChanges();
    QTest::mouseClick(swatches[2], Qt::LeftButton);
    QCOMPARE(maker.choices().ground, std::string("midnight"));
    QCOMPARE(fixture.takeChanges(), 1);
    QVERIFY(swatches[2]->isChosen());
    QVERIFY(!swatches[0]->isChosen());
    QCOMPARE(fixture.applicationRequests(), 0);

    // The own colour chosen without a colour yet shows the grey stand-in.
    maker.changeChoices([](MakerChoices& choices) { choices.ground = "own"; });
    QVERIFY(own.isChosen());
    QCOMPARE(hexOfFill(own), QStringLiteral("#9ea3ad"));
    maker.changeChoices([](MakerChoices& choices) { choices.ownColour = "#12ab34"; });
    QCOMPARE(hexOfFill(own), QStringLiteral("#12ab34"));
}

void MakerLookStepTest::theColourLineNamesTheBackground()
{
    const QString waiting =
        QStringLiteral("From their photos: when their photos are ready. Own colour opens the Colours window.");
    const struct {
        const char* name;
        std::string ground;
        std::optional<std::string> own;
        std::optional<std::string> tone;
        QString line;
    } cases[] = {
        {"a palette before the tone", "ivory", std::nullopt, std::nullopt, waiting},
        {"a suggested ground before the tone", "butter", std::nullopt, std::nullopt, waiting},
        {"a palette with the tone known", "ivory", std::nullopt, "#aabbcc", QStringLiteral("Warm ivory")},
        {"a suggestion with the tone known", "sea-blue", std::nullopt, "#aabbcc", QStringLiteral("Sea blue")},
        {"the photos' tone", "photos", std::nullopt, "#aabbcc",
         QStringLiteral("From their photos: a tone from the photos in the poster.")},
        {"an own colour, in capitals", "own", "#a1b2c3", std::nullopt, QStringLiteral("Own colour · #A1B2C3")},
        {"own without a colour", "own", std::nullopt, "#aabbcc", QStringLiteral("Own colour · ")},
    };
    for (const auto& c : cases) {
        MakerChoices choices;
        choices.ground = c.ground;
        choices.ownColour = c.own;
        QVERIFY2(MakerLookStep::colourLine(choices, c.tone) == c.line, c.name);
    }

    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLookStep page(maker);
    QCOMPARE(page.colourLineLabel().text(), waiting);
    maker.changeChoices([](MakerChoices& choices) {
        choices.ground = "own";
        choices.ownColour = "#0a0b0c";
    });
    QCOMPARE(page.colourLineLabel().text(), QStringLiteral("Own colour · #0A0B0C"));
}

void MakerLookStepTest::thePopoverOffersTenGroundsAndClosesOnAChoice()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(maker));
    QVERIFY(!page.isMoreShown());
    QTest::mouseClick(&page.moreColours(), Qt::LeftButton);
    QVERIFY(page.isMoreShown());
    QCOMPARE(swatchIds(page.moreSwatches()), (Strings{"ivory", "white", "midnight", "christmas-green", "soft-pink",
                                                      "sea-blue", "sand", "butter", "soft-black", "light-grey"}));
    QCOMPARE(page.moreSwatches()[4]->title(), QStringLiteral("Soft pink"));
    QCOMPARE(hexOfFill(*page.moreSwatches()[4]), QStringLiteral("#f2d7d5"));
    QVERIFY(page.moreSwatches()[0]->isChosen());

    (void)fixture.takeChanges();
    QTest::mouseClick(page.moreSwatches()[6], Qt::LeftButton);
    QCOMPARE(maker.choices().ground, std::string("sand"));
    QCOMPARE(fixture.takeChanges(), 1);
    QVERIFY(!page.isMoreShown());

    // Shown anew, the page starts with the popover closed.
    page.setMoreShown(true);
    QVERIFY(page.isMoreShown());
    page.hide();
    page.show();
    QVERIFY(!page.isMoreShown());
}

void MakerLookStepTest::aToneArrivingRendersAgainOnlyForThePhotosGround()
{
    const struct {
        const char* ground;
        std::size_t renders;  // after the gathered project's first one
    } cases[] = {{"photos", 1}, {"white", 0}};
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        maker.changeChoices([&](MakerChoices& choices) { choices.ground = c.ground; });
        MakerLookStep page(maker);
        settle(fixture);
        fixture.jobs().setTone("#88aa66");
        const std::size_t before = fixture.jobs().renderCount();
        maker.previews().use("/projects/Anna.rirazovar");
        settle(fixture);
        QCOMPARE(maker.previews().photoTone(), std::optional<std::string>("#88aa66"));
        QVERIFY2(fixture.jobs().renderCount() - before == 1 + c.renders, c.ground);
        // The tone now fills the swatch, which may be chosen.
        QVERIFY(page.photosSwatch().isEnabled());
        QVERIFY(!page.photosSwatch().isDashed());
        QCOMPARE(hexOfFill(page.photosSwatch()), QStringLiteral("#88aa66"));
        QCOMPARE(page.photosSwatch().toolTip(), QStringLiteral("A tone from the photos in the poster"));
    }
}

void MakerLookStepTest::theMosaicTypeKeepsTheShapeBehind()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(maker));
    QVERIFY(page.filledSegment().isChecked());
    QVERIFY(!page.shapeBehind().isVisible());
    QCOMPARE(page.mosaicExplanation().text(),
             QStringLiteral("Photos follow the outline. Small edge pieces may repeat a photo."));

    QTest::mouseClick(&page.openSegment(), Qt::LeftButton);
    QCOMPARE(maker.choices().mosaicStyle, std::string("open"));
    QVERIFY(page.openSegment().isChecked());
    QVERIFY(!page.filledSegment().isChecked());
    QVERIFY(page.shapeBehind().isVisible());
    QVERIFY(page.shapeBehind().isChecked());
    QCOMPARE(page.mosaicExplanation().text(), QStringLiteral("Whole square photos with open spaces inside the shape."));

    QTest::mouseClick(&page.shapeBehind(), Qt::LeftButton, {}, QPoint(8, page.shapeBehind().height() / 2));
    QVERIFY(!maker.choices().shapeBehind);
    QTest::mouseClick(&page.filledSegment(), Qt::LeftButton);
    QCOMPARE(maker.choices().mosaicStyle, std::string("filled"));
    QVERIFY(!page.shapeBehind().isVisible());
    QVERIFY(!maker.choices().shapeBehind);
    QTest::mouseClick(&page.openSegment(), Qt::LeftButton);
    QVERIFY(page.shapeBehind().isVisible());
    QVERIFY(!page.shapeBehind().isChecked());
}

void MakerLookStepTest::theColourWindowDeliversOneColourPerPause()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(maker));
    std::vector<std::pair<std::optional<std::string>, std::string>> writes;
    connect(&maker, &MakerModel::choicesChanged, &page,
            [&] { writes.emplace_back(maker.choices().ownColour, maker.choices().ground); });

    // Opening presets the window at the ivory palette's background and delivers nothing.
    QTest::mouseClick(&page.ownSwatch(), Qt::LeftButton);
    QColorDialog& window = ColourPanel::shared().dialog();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Colours"));
    QVERIFY(window.testOption(QColorDialog::NoButtons));
    QVERIFY(window.testOption(QColorDialog::DontUseNativeDialog));
    QVERIFY(!window.testOption(QColorDialog::ShowAlphaChannel));
    QVERIFY(!window.isModal());
    QCOMPARE(window.currentColor().name(), QStringLiteral("#f6f2e9"));
    QTest::qWait(MakerColourPanel::quietMilliseconds + 100);
    QVERIFY(writes.empty());
    QCOMPARE(maker.choices().ground, std::string("ivory"));

    // A drag through three colours, each within the pause of the one before: only the last arrives,
    // as two writes, the colour then the ground.
    window.setCurrentColor(QColor(255, 0, 0));
    QTest::qWait(100);
    window.setCurrentColor(QColor(0, 255, 0));
    QTest::qWait(100);
    window.setCurrentColor(QColor::fromRgbF(1, 0.5, 0));
    QVERIFY(MakerColourPanel::shared().isWaiting());
    QTRY_COMPARE_WITH_TIMEOUT(writes.size(), std::size_t(2), 2000);
    QCOMPARE(writes[0], std::make_pair(std::optional<std::string>("#ff8000"), std::string("ivory")));
    QCOMPARE(writes[1], std::make_pair(std::optional<std::string>("#ff8000"), std::string("own")));
    QTest::qWait(MakerColourPanel::quietMilliseconds + 100);
    QCOMPARE(writes.size(), std::size_t(2));
    QCOMPARE(page.colourLineLabel().text(), QStringLiteral("Own colour · #FF8000"));
    // The window stays open; opened again, it starts at the own colour.
    QVERIFY(window.isVisible());
    QTest::mouseClick(&page.ownSwatch(), Qt::LeftButton);
    QCOMPARE(window.currentColor().name(), QStringLiteral("#ff8000"));
    window.hide();
}

void MakerLookStepTest::aColourPickedAfterTheMakerIsGoneIsDropped()
{
    MakerPageFixture fixture;
    {
        MakerModel& maker = fixture.maker();
        MakerLookStep page(maker);
        page.ownSwatch().click();
    }
    fixture.dropMaker();
    QColorDialog& window = ColourPanel::shared().dialog();
    window.setCurrentColor(QColor(1, 2, 3));
    QVERIFY(MakerColourPanel::shared().isWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(!MakerColourPanel::shared().isWaiting(), 2000);
    window.hide();
}

void MakerLookStepTest::ideaTilesShowTheIdeasAndApplyThem()
{
    // Two ideas (the held jobs'): four empty tiles, disabled and without a tooltip.
    {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        MakerLookStep page(maker);
        settle(fixture);
        QCOMPARE(maker.previews().ideas().size(), std::size_t(2));
        MakerIdeasRow& row = page.ideasRow();
        for (int index = 0; index < MakerIdeasRow::tileCount; ++index) {
            const MakerIdeaTile& tile = row.tile(index);
            const QByteArray name = QByteArray("tile ") + QByteArray::number(index);
            QVERIFY2(tile.isEnabled() == (index < 2), name);
            QVERIFY2(tile.toolTip() == (index < 2 ? QStringLiteral("Warm ivory · Modern") : QString()), name);
        }
        QVERIFY(!row.tile(0).image().isNull());
    }

    const std::vector<PosterDesign> designs{
        idea("ivory", "modern", true),
        idea("midnight", "classic", false),
        idea("soft-pink", "festive", true, "#f2d7d5"),
        idea("photos", "quiet", true, "#5a6b7c"),
    };
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person(), jobsWithIdeas(fixture, designs));
    PageHost host;
    MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(maker));
    settle(fixture);
    MakerIdeasRow& row = page.ideasRow();
    QCOMPARE(row.tile(1).toolTip(), QStringLiteral("Midnight · Classic · without the shape"));
    QCOMPARE(row.tile(1).accessibleName(), row.tile(1).toolTip());
    QCOMPARE(row.tile(3).toolTip(), QStringLiteral("From your photos · Quiet"));
    QVERIFY(row.tile(0).isCurrent());
    QVERIFY(!row.tile(4).isEnabled());

    (void)fixture.takeChanges();
    QTest::mouseClick(&row.tile(1), Qt::LeftButton);
    QCOMPARE(fixture.takeChanges(), 1);
    QCOMPARE(maker.choices().ground, std::string("midnight"));
    QCOMPARE(maker.choices().textStyle, std::string("classic"));
    QVERIFY(!maker.choices().shapeBehind);
    QVERIFY(row.tile(1).isCurrent());
    QVERIFY(!row.tile(0).isCurrent());
    QVERIFY(row.tile(1).showsRing());
    QVERIFY(!row.tile(0).showsRing() || row.hovered() == 0);
    // The current idea again: nothing changes.
    QTest::mouseClick(&row.tile(1), Qt::LeftButton);
    QCOMPARE(fixture.takeChanges(), 0);
    // A suggested ground keeps its name and the colour; an empty tile does nothing.
    QTest::mouseClick(&row.tile(2), Qt::LeftButton);
    QCOMPARE(maker.choices().ground, std::string("soft-pink"));
    QCOMPARE(fixture.takeChanges(), 1);
    QTest::mouseClick(&row.tile(5), Qt::LeftButton);
    QCOMPARE(fixture.takeChanges(), 0);
    QCOMPARE(fixture.applicationRequests(), 0);
}

void MakerLookStepTest::ideasAreAskedForAgainOnlyWhenWhatTheyAreMadeOfChanges()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLookStep page(maker);
    settle(fixture);
    const MakerIdeasRow& row = page.ideasRow();
    const int start = row.ideasAsked();
    QVERIFY(start >= 1);

    const struct {
        const char* change;
        std::function<void(MakerChoices&)> edit;
        int more;
    } cases[] = {
        {"ground", [](MakerChoices& c) { c.ground = "midnight"; }, 0},
        {"own colour", [](MakerChoices& c) { c.ownColour = "#123456"; }, 0},
        {"lettering", [](MakerChoices& c) { c.textStyle = "quiet"; }, 0},
        {"caption face and size", [](MakerChoices& c) { c.captionStyle = "plain"; c.textScale = 1.2; }, 0},
        {"shape behind", [](MakerChoices& c) { c.shapeBehind = false; }, 0},
        {"paper", [](MakerChoices& c) { c.paper = "A0"; }, 1},
        {"caption", [](MakerChoices& c) { c.caption = "Hip hip"; }, 1},
        {"footer", [](MakerChoices& c) { c.footer = "Since 1990"; }, 1},
        {"name", [](MakerChoices& c) { c.name = "Annie"; }, 1},
        {"mosaic style", [](MakerChoices& c) { c.mosaicStyle = "open"; }, 1},
    };
    int asked = start;
    for (const auto& c : cases) {
        maker.changeChoices(c.edit);
        QVERIFY2(row.ideasAsked() == asked + c.more, c.change);
        asked = row.ideasAsked();
    }
    // The gathered photos.
    maker.previews().use("/projects/Anna.rirazovar");
    QCOMPARE(row.ideasAsked(), asked + 1);

    MakerPreviewRequest request;
    request.occasion = "30";
    request.mosaicStyle = "filled";
    request.paper = "50x70";
    request.name = "Anna";
    request.caption = "Happy birthday";
    QCOMPARE(MakerIdeasRow::ideasKey(request, "birthday", std::nullopt),
             std::string("30|filled|50x70|false|Anna|Happy birthday||birthday|"));
    request.portrait = true;
    QCOMPARE(MakerIdeasRow::ideasKey(request, "star", std::filesystem::path("/p/A.rirazovar")),
             std::string("30|filled|50x70|true|Anna|Happy birthday||star|/p/A.rirazovar"));
}

void MakerLookStepTest::hoverFollowsThePointer()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLookStep page(maker);
    MakerIdeasRow& row = page.ideasRow();
    QCOMPARE(row.hovered(), std::nullopt);
    row.pointerEntered(2);
    QCOMPARE(row.hovered(), std::optional<int>(2));
    QVERIFY(row.tile(2).showsRing());
    row.pointerEntered(4);
    row.pointerLeft(2);  // left after the next one was entered
    QCOMPARE(row.hovered(), std::optional<int>(4));
    QVERIFY(!row.tile(2).showsRing());
    QVERIFY(row.tile(4).showsRing());
    row.pointerLeft(4);
    QCOMPARE(row.hovered(), std::nullopt);
}

void MakerLookStepTest::tileProportionsFollowThePaperAndTheShape()
{
    const struct {
        const char* name;
        MakerKind kind;
        std::string paper;
        double aspect;
    } cases[] = {
        {"a number on 50 × 70", MakerKind::birthday, "50x70", 700.0 / 500.0},
        {"a shape on 50 × 70", MakerKind::christmas, "50x70", 500.0 / 700.0},
        {"a number on A3", MakerKind::birthday, "A3", 420.0 / 297.0},
        {"a shape on A3", MakerKind::star, "A3", 297.0 / 420.0},
        {"a number on an unknown paper", MakerKind::birthday, "B7", 99.0 / 70.0},
        {"a shape on an unknown paper", MakerKind::christmas, "B7", 70.0 / 99.0},
    };
    for (const auto& c : cases) {
        MakerChoices choices;
        choices.setKind(c.kind);
        choices.paper = c.paper;
        QVERIFY2(std::abs(MakerIdeasRow::tileAspect(choices) - c.aspect) < 1e-9, c.name);
    }
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLookStep page(maker);
    const MakerIdeaTile& tile = page.ideasRow().tile(0);
    QCOMPARE(tile.heightForWidth(76), 56);  // 70 wide inside 3 points all round: 50 high
    maker.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::christmas); });
    QCOMPARE(tile.heightForWidth(56), 76);
}

void MakerLookStepTest::shortPaperLabels()
{
    const struct {
        std::string paper;
        std::string label;
    } cases[] = {
        {"50x70", "50 × 70"},
        {"70x100", "70 × 100"},
        {"US18x24", "18 × 24"},
        {"A3", "A3"},  // a label without a unit
        {"B7", "B7"},
    };
    for (const auto& c : cases)
        QCOMPARE(shortPaperLabel(c.paper), c.label);
    QCOMPARE(Engine::paperLabel("50x70"), std::string("50 × 70 cm"));
}

void MakerLookStepTest::titlesKeepTheirSizeWhereTheRowHasRoom()
{
    // German names its grounds in long single words ("Galerieweiß", "Mitternacht"); the page as wide as
    // in the window at its least size.
    installInterfaceLanguage("de");
    const struct English {
        ~English() { installInterfaceLanguage("en"); }
    } english;
    {
        MakerPageFixture fixture;
        PageHost host;
        host.resize(390, 200);
        MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(fixture.maker()));
        QCoreApplication::processEvents();
        std::vector<MakerSwatch*> swatches = page.groundSwatches();
        swatches.push_back(&page.photosSwatch());
        swatches.push_back(&page.ownSwatch());
        for (const MakerSwatch* swatch : swatches) {
            // Every word of the title at the title's own size, with a point free on both sides.
            const QFontMetricsF metrics(swatch->titleFont());
            for (const QString& word : swatch->title().split(u' '))
                QVERIFY2(metrics.horizontalAdvance(word) + 2 <= swatch->width(), qPrintable(word));
        }
        host.shoot(QStringLiteral("maker-look-narrow-de"));
    }
}

void MakerLookStepTest::screenshots()
{
    const std::vector<PosterDesign> designs{
        idea("ivory", "modern", true),        idea("butter", "festive", true, "#f4dc96"),
        idea("white", "classic", false),      idea("soft-pink", "classic", true, "#f2d7d5"),
        idea("sea-blue", "modern", true, "#c3dbe3"), idea("midnight", "modern", true),
    };
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person(), jobsWithIdeas(fixture, designs));
    PageHost host;
    host.resize(520, 200);
    MakerLookStep& page = host.hold(std::make_unique<MakerLookStep>(maker));
    host.shoot(QStringLiteral("maker-look-before-tone"));
    settle(fixture);
    fixture.jobs().setTone("#b08968");
    maker.previews().use("/projects/Anna.rirazovar");
    settle(fixture);
    maker.changeChoices([](MakerChoices& choices) { choices.ground = "photos"; });
    page.ideasRow().pointerEntered(3);
    host.shoot(QStringLiteral("maker-look-tone-and-ideas"));
    page.ideasRow().pointerLeft(3);
    maker.changeChoices([](MakerChoices& choices) {
        choices.ground = "own";
        choices.ownColour = "#7fb3a5";
        choices.mosaicStyle = "open";
    });
    host.shoot(QStringLiteral("maker-look-own-colour"));
    page.setMoreShown(true);
    QTest::qWait(50);
    const auto popovers = page.findChildren<QFrame*>(QStringLiteral("moreColoursPopover"));
    QCOMPARE(popovers.size(), 1);
    testing::saveScreenshot(*popovers.front(), QStringLiteral("maker-look-more-colours"));
    page.setMoreShown(false);
}

RIRAZOVAR_QT_TEST(MakerLookStepTest)

}  // namespace rirazovar

#include "maker_look_step_test.moc"
