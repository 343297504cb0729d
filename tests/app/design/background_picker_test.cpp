#include "app/design/background_picker.h"

#include <QColorDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "app/design/colour_panel.h"
#include "app/design/own_colour_panel.h"
#include "app/look/colour_hex.h"
#include "app/look/studio_palette.h"
#include "tests/app/design/design_controls_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::callTexts;
using testing::HeldProject;
using testing::ManualTimers;
using testing::SidebarProject;
using testing::waitUntilIdle;

namespace {

const StudioViews::GridColumns sidebarColumns{32, 32, 6};

// An own background with the colours the engine derived from it, and its notes.
JSON ownColours(const std::string& printed, std::initializer_list<const char*> notes)
{
    JSON::Array list;
    for (const char* note : notes)
        list.push_back(JSON(note));
    return JSON::object({{"background", JSON(printed)},
                         {"ink", JSON("#1c1a17")},
                         {"shape", JSON("#ffffff")},
                         {"accent", JSON("#a9483a")},
                         {"notes", JSON(std::move(list))}});
}

QStringList chosenChips(const BackgroundPicker& picker)
{
    QStringList chosen;
    for (const SwatchButton* chip : picker.chips())
        if (chip->isChosen())
            chosen << chip->objectName();
    return chosen;
}

}  // namespace

class BackgroundPickerTest : public QObject {
    Q_OBJECT

private slots:
    void namesGroundsAndBuildsThePaletteChips()
    {
        const std::pair<const char*, const char*> cases[] = {
            {"ivory", "Warm ivory"},           {"white", "Gallery white"},  {"midnight", "Midnight"},
            {"christmas-green", "Christmas green"}, {"soft-pink", "Soft pink"}, {"sea-blue", "Sea blue"},
            {"sand", "Sand"},                  {"butter", "Butter"},       {"soft-black", "Soft black"},
            {"light-grey", "Light grey"},      {"photos", "From your photos"}, {"IVORY", "Own colour"},
            {"", "Own colour"},                {"teal", "Own colour"},
        };
        for (const auto& [id, name] : cases)
            QVERIFY2(BackgroundPicker::groundName(QString::fromUtf8(id)) == QString::fromUtf8(name), id);

        const auto& swatches = BackgroundPicker::paletteSwatches();
        QCOMPARE(swatches.size(), std::size_t(3));
        QCOMPARE(swatches[0].id, QStringLiteral("ivory"));
        QCOMPARE(swatches[0].title, QStringLiteral("Warm ivory"));
        QCOMPARE(hexOf(swatches[0].color), QStringLiteral("#f6f2e9"));
        QCOMPARE(hexOf(swatches[1].color), QStringLiteral("#ffffff"));
        QCOMPARE(hexOf(swatches[2].color), QStringLiteral("#202b29"));
        QCOMPARE(swatches[2].title, QStringLiteral("Midnight"));
    }

    void marksTheChipInUse()
    {
        struct Case {
            const char* name;
            std::initializer_list<std::pair<std::string, JSON>> layout;
            QStringList chosen;
            bool notes;
        };
        const Case cases[] = {
            {"no palette", {{"palette", JSON()}, {"background", JSON()}}, {"palette-ivory"}, false},
            {"a palette that is no text", {{"palette", JSON::fromInt(3)}}, {"palette-ivory"}, false},
            {"white", {{"palette", JSON("white")}}, {"palette-white"}, false},
            {"a palette outside the three", {{"palette", JSON("sepia")}}, {}, false},
            {"own white only", {{"palette", JSON("white")}, {"background", JSON("#ffffff")},
                                {"colours", ownColours("#ffffff", {})}}, {"ownColour"}, true},
            {"own named ground", {{"background", JSON("#c3dbe3")}, {"colours", ownColours("#c3dbe3", {})}},
             {"ownColour"}, true},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout(c.layout);
            BackgroundPicker picker(*project.session, sidebarColumns);
            QVERIFY2(chosenChips(picker) == c.chosen, c.name);
            QVERIFY2(!picker.notesBlock()->isHidden() == c.notes, c.name);
            QVERIFY2(picker.chips().size() == 4 + project.session->suggestedGrounds().size(), c.name);
        }
    }

    void theChipGridTakesTheHeightOfItsRows()
    {
        // As the sidebar holds the picker: a scrolling column, a labelled block, the grid above a note.
        const struct {
            int chips;
            int scrollWidth;
            int columns;
        } cases[] = {{7, 300, 6}, {13, 300, 6}, {7, 250, 5}, {13, 250, 5}};
        for (const auto& c : cases) {
            QScrollArea area;
            area.setWidgetResizable(true);
            area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(16, 16, 16, 16);
            column->addWidget(new QLabel(QStringLiteral("Background")));
            auto* picker = new QWidget;
            auto* pickerColumn = new QVBoxLayout(picker);
            pickerColumn->setContentsMargins(0, 0, 0, 0);
            auto* grid = new ChipGrid(sidebarColumns, picker);
            pickerColumn->addWidget(grid);
            pickerColumn->addWidget(new QLabel(QStringLiteral("Own colour · #33446F")));
            column->addWidget(picker);
            column->addStretch(1);
            area.setWidget(content);
            // The palettes and the own colour first; the suggestions arrive once the grid is on screen,
            // and the own colour stays last.
            std::vector<SwatchButton*> chips;
            for (int i = 0; i < 4; ++i)
                chips.push_back(new SwatchButton(QBrush(Qt::gray), QStringLiteral("first"), grid));
            grid->place();
            area.resize(c.scrollWidth, 600);
            area.show();
            QVERIFY(QTest::qWaitForWindowExposed(&area));
            SwatchButton* own = chips.back();
            for (int i = 4; i < c.chips; ++i) {
                auto* chip = new SwatchButton(QBrush(Qt::blue), QStringLiteral("suggested"), grid);
                chip->show();
                chips.push_back(chip);
            }
            own->setParent(nullptr);
            own->setParent(grid);
            own->show();
            grid->place();
            testing::settle();

            const QString name = QString("%1 chips, %2 wide").arg(c.chips).arg(c.scrollWidth);
            QVERIFY2(grid->columnsFor(grid->width()) == c.columns, qPrintable(name + QString(": %1").arg(grid->width())));
            const int rows = (c.chips + c.columns - 1) / c.columns;
            QVERIFY2(grid->height() == rows * SwatchButton::side + (rows - 1) * ChipGrid::rowSpacing, qPrintable(name));
            for (const SwatchButton* chip : chips)
                QVERIFY2(grid->rect().contains(chip->geometry()), qPrintable(name));
            QCOMPARE(grid->chips().back(), own);
            QVERIFY2(own->geometry().top() == (rows - 1) * (SwatchButton::side + ChipGrid::rowSpacing), qPrintable(name));
            // What lies under the grid starts below its last row.
            QVERIFY2(picker->layout()->itemAt(1)->geometry().top() >= grid->geometry().bottom(), qPrintable(name));
        }
    }

    void anOwnColourThatIsASuggestionMarksThatChip()
    {
        SidebarProject project;
        BackgroundPicker picker(*project.session, sidebarColumns);
        picker.show();
        QVERIFY(picker.groundsLoads() >= 1);
        QVERIFY(QTest::qWaitFor([&] { return !project.session->suggestedGrounds().empty(); }, 60000));
        testing::settle();
        const auto grounds = project.session->suggestedGrounds();
        QCOMPARE(picker.chips().size(), 4 + grounds.size());
        QCOMPARE(picker.chips().back(), picker.ownColourChip());
        const QString hex = QString::fromStdString(grounds.front().hex);
        project.setLayout({{"background", JSON(hex.toStdString())}, {"colours", ownColours(hex.toStdString(), {})}});
        QCOMPARE(chosenChips(picker), QStringList{QStringLiteral("suggested-") + hex});
        QVERIFY(!picker.ownColourChip()->isChosen());
        QVERIFY(picker.ownColourChip()->fill().gradient() != nullptr);
        QVERIFY(picker.notesBlock()->isHidden());

        // A chosen suggestion sends nothing; another chip sends its own choice.
        picker.chips()[3]->click();
        QVERIFY(project.engine.calls().empty());
        picker.chips()[1]->click();
        QVERIFY(waitUntilIdle(*project.session));
        QCOMPARE(project.lastCall(), std::string("render {\"palette\": \"white\"}"));
        testing::saveScreenshot(picker, "background-picker-suggestions");
    }

    void writesTheColourNotesInTheirOrder()
    {
        struct Case {
            const char* name;
            std::string requested;
            std::string printed;
            std::initializer_list<const char*> notes;
            QString nameLine;
            std::optional<QString> readable;
            bool printable;
            bool veryDark;
        };
        const QString lighter = QStringLiteral("Made a little lighter, so the name and caption stay easy to read.");
        const QString darker = QStringLiteral("Made a little darker, so the name and caption stay easy to read.");
        const Case cases[] = {
            {"unchanged named ground", "#c3dbe3", "#c3dbe3", {}, "Sea blue · #C3DBE3", std::nullopt, false, false},
            {"made lighter", "#224466", "#5a7590", {"readable"}, "Own colour · #5A7590", lighter, false, false},
            {"made darker", "#f0f0f0", "#c0c0c0", {"readable"}, "Own colour · #C0C0C0", darker, false, false},
            {"equal luminance", "#808080", "#808080", {"readable"}, "Own colour · #808080", darker, false, false},
            {"very dark listed first", "#050505", "#1a1a1a", {"very_dark", "readable", "readable"},
             "Own colour · #1A1A1A", lighter, false, true},
            {"printable", "#00ff00", "#3fbf4f", {"printable"}, "Own colour · #3FBF4F", std::nullopt, true, false},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout({{"background", JSON(c.requested)}, {"colours", ownColours(c.printed, c.notes)}});
            const auto notes = BackgroundPicker::colourNotes(*project.session);
            QVERIFY2(notes.has_value(), c.name);
            QVERIFY2(notes->nameLine == c.nameLine, qPrintable(QString::fromUtf8(c.name) + ": " + notes->nameLine));
            QVERIFY2(notes->readable == c.readable, c.name);
            QVERIFY2(notes->printable.has_value() == c.printable, c.name);
            QVERIFY2(notes->veryDark.has_value() == c.veryDark, c.name);

            BackgroundPicker picker(*project.session, sidebarColumns);
            picker.resize(268, picker.heightForWidth(268));
            const auto* readable = picker.findChild<QLabel*>(QStringLiteral("readableNote"));
            const auto* veryDark = picker.findChild<QWidget*>(QStringLiteral("veryDarkNote"));
            QVERIFY2(readable->isHidden() == !c.readable.has_value(), c.name);
            QVERIFY2(veryDark->isHidden() == !c.veryDark, c.name);
            QVERIFY2(picker.ownColourChip()->isChosen(), c.name);
            QCOMPARE(hexOf(picker.ownColourChip()->fill().color()), QString::fromStdString(c.printed));
            if (c.veryDark) {
                picker.show();
                QVERIFY(readable->geometry().top() < veryDark->geometry().top());
                testing::saveScreenshot(picker, "background-picker-very-dark");
            }
        }
    }

    void isDisabledWhileBusyAndSendsEachChoice()
    {
        HeldProject project;
        BackgroundPicker picker(*project.session, sidebarColumns);
        project.makeBusy();
        for (const SwatchButton* chip : picker.chips())
            QVERIFY2(!chip->isEnabled(), qPrintable(chip->objectName()));
        project.finish();
        for (const SwatchButton* chip : picker.chips())
            QVERIFY2(chip->isEnabled(), qPrintable(chip->objectName()));

        // Ivory is in use: its chip sends nothing, midnight sends its name.
        const auto before = project.engine.calls().size();
        picker.chips()[0]->click();
        QCOMPARE(project.engine.calls().size(), before);
        picker.chips()[2]->click();
        project.finish();
        QCOMPARE(callTexts(project.engine).back(), std::string("render {\"palette\": \"midnight\"}"));
    }

    void asksForSuggestionsAgainForANewTileCount()
    {
        SidebarProject project;
        const QString first = BackgroundPicker::groundsTaskID(*project.session);
        QVERIFY2(first.count(QLatin1Char('|')) == 3, qPrintable(first));
        BackgroundPicker picker(*project.session, sidebarColumns);
        QCOMPARE(picker.groundsLoads(), 0);  // not on screen
        picker.show();
        QCOMPARE(picker.groundsLoads(), 1);
        project.session->reload();
        QCOMPARE(picker.groundsLoads(), 1);  // the same identity
        project.setLayout({{"count", JSON::fromInt(31)}});
        const QString second = BackgroundPicker::groundsTaskID(*project.session);
        QVERIFY(second != first);
        QVERIFY2(second.section(QLatin1Char('|'), 2, 2) == QStringLiteral("31"), qPrintable(second));
        QCOMPARE(picker.groundsLoads(), 2);
        project.setLayout({{"count", JSON("many")}});
        QCOMPARE(BackgroundPicker::groundsTaskID(*project.session).section(QLatin1Char('|'), 2, 2), QStringLiteral("0"));
        testing::settle();
    }
};

namespace {

QColorDialog& dialog() { return ColourPanel::shared().dialog(); }
void pick(const char* hex) { dialog().setCurrentColor(colorFromHex(QString::fromLatin1(hex))); }

}  // namespace

class OwnColourPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        timers_ = ManualTimers();
        OwnColourPanel::shared().timers = timers_.source();
    }
    void cleanup()
    {
        timers_.advance(std::chrono::seconds(5));
        dialog().hide();
    }

    void listsTheGroundsOnce()
    {
        const auto& list = OwnColourPanel::colourList();
        QCOMPARE(list.size(), std::size_t(10));
        QCOMPARE(list[0], std::pair(QStringLiteral("Warm ivory"), QStringLiteral("#f6f2e9")));
        QCOMPARE(list[2], std::pair(QStringLiteral("Midnight"), QStringLiteral("#202b29")));
        QCOMPARE(list[3], std::pair(QStringLiteral("Christmas green"), QStringLiteral("#c5dcba")));
        QCOMPARE(list[9], std::pair(QStringLiteral("Light grey"), QStringLiteral("#e4e6e8")));
        SidebarProject project;
        OwnColourPanel::shared().open(*project.session);
        QVERIFY(OwnColourPanel::shared().listAttached());
        QCOMPARE(hexOf(QColorDialog::customColor(3)), QStringLiteral("#c5dcba"));
    }

    void openingSendsNothingAndARestSendsTheLastColour()
    {
        SidebarProject project;
        BackgroundPicker picker(*project.session, sidebarColumns);
        picker.ownColourChip()->click();
        QVERIFY(dialog().isVisible());
        QCOMPARE(OwnColourPanel::shared().openedWith(), QStringLiteral("#f6f2e9"));
        QCOMPARE(hexOf(dialog().currentColor()), QStringLiteral("#f6f2e9"));
        timers_.advance(std::chrono::seconds(2));
        QVERIFY(project.engine.calls().empty());

        // A drag: colours without a rest of 0.35 s, then the pointer lets go.
        for (const char* hex : {"#102030", "#405060", "#708090", "#a0b0c0"}) {
            pick(hex);
            timers_.advance(std::chrono::milliseconds(200));
        }
        QVERIFY(project.engine.calls().empty());
        timers_.advance(std::chrono::milliseconds(150));
        QVERIFY(waitUntilIdle(*project.session));
        QCOMPARE(callTexts(project.engine), std::vector<std::string>{"render {\"background\": \"#a0b0c0\"}"});
        testing::settle();
    }

    void ignoresTheOpeningColourFirstAndTheOwnBackground()
    {
        SidebarProject project;
        project.setLayout({{"background", JSON("#336699")}, {"colours", ownColours("#30507a", {"readable"})}});
        OwnColourPanel::shared().open(*project.session);
        QCOMPARE(OwnColourPanel::shared().openedWith(), QStringLiteral("#30507a"));
        // The window reporting its opening colour is no pick.
        OwnColourPanel::shared().colourChanged(colorFromHex(QStringLiteral("#30507a")));
        QVERIFY(!OwnColourPanel::shared().pending());
        // The own background again: held, then found to be the poster's already.
        pick("#336699");
        timers_.advance(std::chrono::milliseconds(400));
        QVERIFY(project.engine.calls().empty());
        // After another pick the opening colour counts.
        pick("#000000");
        pick("#30507a");
        timers_.advance(std::chrono::milliseconds(400));
        QVERIFY(waitUntilIdle(*project.session));
        QCOMPARE(callTexts(project.engine), std::vector<std::string>{"render {\"background\": \"#30507a\"}"});
        testing::settle();
    }

    void picksWhileBusyWaitAndOnlyTheLastIsSent()
    {
        HeldProject project;
        OwnColourPanel::shared().open(*project.session);
        project.makeBusy();
        pick("#111111");
        timers_.advance(std::chrono::milliseconds(350));
        QCOMPARE(OwnColourPanel::shared().pending(), QStringLiteral("#111111"));
        timers_.advance(std::chrono::milliseconds(900));  // three retries
        pick("#222222");
        timers_.advance(std::chrono::milliseconds(350));
        QTRY_COMPARE(project.engine.calls().size(), std::size_t(1));
        project.engine.release();
        QVERIFY(waitUntilIdle(*project.session));
        testing::settle();
        timers_.advance(std::chrono::milliseconds(300));
        QVERIFY(QTest::qWaitFor([&] { return project.engine.calls().size() == 2; }));
        QCOMPARE(callTexts(project.engine).back(), std::string("render {\"background\": \"#222222\"}"));
        project.finish();
        timers_.advance(std::chrono::seconds(2));
        QCOMPARE(project.engine.calls().size(), std::size_t(2));
    }

    void aClosedSessionGetsNothing()
    {
        auto project = std::make_unique<SidebarProject>();
        OwnColourPanel::shared().open(*project->session);
        pick("#445566");
        auto engine = project->engine;
        project.reset();
        timers_.advance(std::chrono::seconds(1));
        QVERIFY(engine.calls().empty());
    }

private:
    ManualTimers timers_;
};

RIRAZOVAR_QT_TEST(BackgroundPickerTest)
RIRAZOVAR_QT_TEST(OwnColourPanelTest)

}  // namespace rirazovar

#include "background_picker_test.moc"
