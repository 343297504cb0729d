#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <vector>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_style.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/design_ideas_button.h"
#include "app/studio/sidebar/look_sections.h"
#include "app/studio/sidebar/mosaic_type_choice.h"
#include "app/studio/sidebar/number_of_photos.h"
#include "app/studio/sidebar/occasion_section.h"
#include "app/studio/sidebar/orientation_tiles.h"
#include "app/studio/sidebar/sidebar_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/sidebar/tab_switch.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::SidebarProject;

namespace {

// Stand-ins for the design controls: each records what the sidebar gave it as its properties, as the
// real controls take it.
struct DesignControlStandIns {
    DesignControlStandIns()
    {
        auto& views = StudioViews::shared();
        views.wordingField = [](StudioSession&, const StudioViews::WordingField& field) {
            auto* view = new QWidget;
            view->setObjectName(field.key);
            view->setProperty("key", field.key);
            view->setProperty("current", field.current);
            view->setProperty("label", field.label);
            view->setProperty("prompt", field.prompt);
            return view;
        };
        views.backgroundPicker = [](StudioSession&, const StudioViews::GridColumns& columns) {
            auto* view = new QWidget;
            view->setProperty("columns", QStringLiteral("%1 %2 %3").arg(columns.minimum).arg(columns.maximum).arg(columns.spacing));
            return view;
        };
        views.captionFacePicker = [](StudioSession&, bool hasCaption) {
            auto* view = new QWidget;
            view->setProperty("hasCaption", hasCaption);
            return view;
        };
    }
    ~DesignControlStandIns() { StudioViews::shared() = StudioViews{}; }
};

// Sizes the sidebar as the window's column and shows it.
void showSidebar(StudioSidebar& sidebar, int height = 900)
{
    sidebar.resize(300, height);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
}

QString valueOf(const QWidget& view, const char* name) { return view.property(name).toString(); }

bool chosen(const QAbstractButton& button)
{
    const auto* look = dynamic_cast<const ChoiceStyle*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

}  // namespace

class StudioSidebarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }

    void sendsEachControlsEdit();
    void labelsTheNumeralByOccasion();
    void offersOrientationByOccasionAndOrientation();
    void showsTheShapeBlockUnlessThePhotosFillTheShape();
    void disablesWhatStartsAnEditWhileAJobRuns();
    void placesTheDesignControlsWithTheirValues();
    void keepsMoreOptionsInTheStudioPreferences();
    void countsFriendsUploadsInTheirSegment();
    void switchesTabsThroughTheWindowsTab();
    void pinsTheFooterUnderTheScrollingColumn();
    void showsTheSidebarInBothAppearances();
};

void StudioSidebarTest::sendsEachControlsEdit()
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<std::string, JSON>> layout;
        std::function<QAbstractButton&(StudioSidebar&)> control;
        std::string sent;  // action and canonical payload; empty for none
    };
    const auto numeral = [](StudioSidebar& s) -> QAbstractButton& { return s.lookSection().numeral().box(); };
    const auto landscape = [](StudioSidebar& s) -> QAbstractButton& { return s.occasionSection().orientation().landscape(); };
    const auto portrait = [](StudioSidebar& s) -> QAbstractButton& { return s.occasionSection().orientation().portrait(); };
    const auto filled = [](StudioSidebar& s) -> QAbstractButton& { return s.lookSection().mosaicType().filled(); };
    const auto open = [](StudioSidebar& s) -> QAbstractButton& { return s.lookSection().mosaicType().open(); };
    const auto density = [](std::size_t i) {
        return [i](StudioSidebar& s) -> QAbstractButton& { return s.numberOfPhotos().tile(i); };
    };
    const auto again = [](StudioSidebar& s) -> QAbstractButton& { return s.numberOfPhotos().layOutAgain(); };
    const Case cases[] = {
        {"numeral on", {{"show_number_background", true}, {"grid", 1}}, numeral, R"(render {"show_number_background": false})"},
        {"numeral off", {{"show_number_background", false}, {"grid", 1}}, numeral, R"(render {"show_number_background": true})"},
        {"numeral missing", {{"show_number_background", nullptr}, {"grid", nullptr}}, numeral,
         R"(render {"show_number_background": false})"},
        {"numeral as text", {{"show_number_background", "no"}, {"grid", 1}}, numeral,
         R"(render {"show_number_background": false})"},
        {"landscape on a portrait poster", {{"orientation", "portrait"}}, landscape, R"(render {"orientation": "landscape"})"},
        {"portrait again", {{"orientation", "portrait"}}, portrait, R"(render {"orientation": "portrait"})"},
        {"landscape again", {{"orientation", "landscape"}, {"occasion", "\u2665"}}, landscape,
         R"(render {"orientation": "landscape"})"},
        {"filled shape again", {{"grid", 2}}, filled, R"(mosaic-style {"style": "filled"})"},
        {"open grid", {{"grid", 2}}, open, R"(mosaic-style {"style": "open"})"},
        {"filled shape", {{"grid", nullptr}}, filled, R"(mosaic-style {"style": "filled"})"},
        {"fewer", {{"density", "balanced"}}, density(0), R"(recalculate {"density": "spacious"})"},
        {"balanced again", {{"density", "balanced"}}, density(1), R"(recalculate {"density": "balanced"})"},
        {"more", {{"density", "balanced"}, {"requested", 999}}, density(2), R"(recalculate {"density": "detailed"})"},
        {"lay out again", {{"density", "detailed"}, {"requested", 999}}, again, R"(recalculate {"density": "detailed"})"},
        {"lay out again without a density", {{"density", nullptr}, {"requested", 999}}, again,
         R"(recalculate {"density": "balanced"})"},
        {"change the occasion", {}, [](StudioSidebar& s) -> QAbstractButton& { return s.occasionSection().changeOccasion(); },
         ""},
    };
    for (const Case& c : cases) {
        SidebarProject project;
        project.setLayout(c.layout);
        StudioSidebar sidebar(*project.session);
        showSidebar(sidebar);
        QAbstractButton& control = c.control(sidebar);
        const bool checked = control.isChecked();
        QVERIFY2(control.isVisibleTo(&sidebar) && control.isEnabled(), c.name);
        // A check box takes a press on its box (its sentence is beside it).
        const QPoint point = qobject_cast<QCheckBox*>(&control) != nullptr ? QPoint(6, control.height() / 2)
                                                                            : control.rect().center();
        QTest::mouseClick(&control, Qt::LeftButton, {}, point);
        // A check box shows the layout's value until the layout the edit makes is published.
        QVERIFY2(control.isChecked() == checked, c.name);
        QVERIFY2(testing::waitUntilIdle(*project.session), c.name);
        QVERIFY2(project.lastCall() == c.sent, (std::string(c.name) + ": " + project.lastCall()).c_str());
        QVERIFY2(project.engine.calls().size() == (c.sent.empty() ? 0U : 1U), c.name);
        QVERIFY2(control.isChecked() == checked, c.name);
    }

    // The occasion is changed in the wording sheet, which the window shows on the session's request.
    SidebarProject project;
    StudioSidebar sidebar(*project.session);
    QTest::mouseClick(&sidebar.occasionSection().changeOccasion(), Qt::LeftButton);
    QVERIFY(project.session->editingWording());

    // The numeral follows the layout that comes back from the edit.
    project.setLayout({{"show_number_background", false}, {"grid", nullptr}});
    QVERIFY(!sidebar.lookSection().numeral().box().isChecked());
    // A press on the sentence is a press on the box.
    QTest::mouseClick(&sidebar.lookSection().numeral().sentence(), Qt::LeftButton);
    QVERIFY(testing::waitUntilIdle(*project.session));
    QCOMPARE(project.lastCall(), std::string(R"(render {"show_number_background": true})"));
    QVERIFY(!sidebar.lookSection().numeral().box().isChecked());
}

void StudioSidebarTest::labelsTheNumeralByOccasion()
{
    const struct {
        const char* occasion;
        QString label;
    } cases[] = {
        {"", "Show the numeral behind the photos"},
        {"30", "Show the 30 behind the photos"},
        {"\u2665", "Show the heart behind the photos"},
        {"Oma", "Show the Oma behind the photos"},
    };
    for (const auto& c : cases) {
        QCOMPARE(LookSection::numeralLabel(QString::fromUtf8(c.occasion)), c.label);
        SidebarProject project;
        project.setLayout({{"occasion", c.occasion}});
        StudioSidebar sidebar(*project.session);
        QCOMPARE(sidebar.lookSection().numeral().text(), c.label);
        QCOMPARE(sidebar.lookSection().numeral().box().accessibleName(), c.label);
        // The occasion row: the mark, and a shape's name with a capital.
        QCOMPARE(sidebar.occasionSection().shapeName().isVisibleTo(&sidebar), c.label.contains("heart"));
        if (c.label.contains("heart"))
            QCOMPARE(sidebar.occasionSection().shapeName().text(), QString("Heart"));
        QVERIFY(sidebar.occasionSection().mark().shape().has_value() == c.label.contains("heart"));
    }
    QCOMPARE(OccasionSection::capitalisedNoun(QString::fromUtf8("éclair")), QString::fromUtf8("Éclair"));
    QCOMPARE(OccasionSection::capitalisedNoun(QString()), QString());
}

void StudioSidebarTest::offersOrientationByOccasionAndOrientation()
{
    const struct {
        const char* occasion;
        std::optional<const char*> orientation;
        bool offered;
    } cases[] = {
        {"40", "landscape", false}, {"40", "portrait", true}, {"40", std::nullopt, false},
        {"\u2665", "landscape", true}, {"\u2665", "portrait", true}, {"\u2605", std::nullopt, true},
        {"", "portrait", true}, {"", "landscape", false}, {"Oma", "Portrait", false},
    };
    for (const auto& c : cases) {
        SidebarProject project;
        project.setLayout({{"occasion", c.occasion}, {"orientation", c.orientation ? JSON(*c.orientation) : JSON()}});
        StudioSidebar sidebar(*project.session);
        const QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(c.occasion), c.orientation.value_or("none"));
        QVERIFY2(sidebar.occasionSection().orientation().isVisibleTo(&sidebar) == c.offered, qPrintable(name));
        const bool portrait = c.orientation && std::string(*c.orientation) == "portrait";
        QVERIFY2(chosen(sidebar.occasionSection().orientation().portrait()) == portrait, qPrintable(name));
        QVERIFY2(chosen(sidebar.occasionSection().orientation().landscape()) == !portrait, qPrintable(name));
    }
    // A poster turned to landscape loses the row once the layout says so.
    SidebarProject project;
    project.setLayout({{"occasion", "40"}, {"orientation", "portrait"}});
    StudioSidebar sidebar(*project.session);
    auto& tiles = sidebar.occasionSection().orientation();
    QVERIFY(chosen(tiles.portrait()));
    QVERIFY(!chosen(tiles.landscape()));
    project.setLayout({{"orientation", "landscape"}});
    QVERIFY(!tiles.isVisibleTo(&sidebar));
}

void StudioSidebarTest::showsTheShapeBlockUnlessThePhotosFillTheShape()
{
    const struct {
        const char* name;
        JSON grid;
        bool shown;
        QString explanation;
    } cases[] = {
        {"filled", 2, false, "Photos follow the outline. Small edge pieces may repeat a photo."},
        {"filled as 2.0", JSON::number("2.0"), false, "Photos follow the outline. Small edge pieces may repeat a photo."},
        {"open", 1, true, "Whole square photos with open spaces inside the shape."},
        {"no grid", JSON(), true, "Whole square photos with open spaces inside the shape."},
        {"grid as text", "2", true, "Whole square photos with open spaces inside the shape."},
    };
    for (const auto& c : cases) {
        SidebarProject project;
        project.setLayout({{"grid", c.grid}});
        StudioSidebar sidebar(*project.session);
        auto& look = sidebar.lookSection();
        QVERIFY2(look.shapeBlock().isVisibleTo(&sidebar) == c.shown, c.name);
        QCOMPARE(look.shapeBlock().label().text(), QString("Shape behind the photos"));
        auto& type = look.mosaicType();
        QCOMPARE(type.explanationLabel().text(), c.explanation);
        const bool filled = !c.shown;
        QVERIFY2(chosen(type.filled()) == filled, c.name);
        QVERIFY2(chosen(type.open()) == !filled, c.name);
        QCOMPARE(accessibleValue(type.filled()), filled ? QString("chosen") : QString());
        QCOMPARE(accessibleValue(type.open()), filled ? QString() : QString("chosen"));
    }
}

void StudioSidebarTest::disablesWhatStartsAnEditWhileAJobRuns()
{
    const DesignControlStandIns standIns;
    SidebarProject project({.setup = {}, .held = true});
    project.setLayout({{"occasion", "\u2665"}, {"requested", 999}});
    StudioSidebar sidebar(*project.session);
    showSidebar(sidebar);
    auto& occasion = sidebar.occasionSection();
    auto& numbers = sidebar.numberOfPhotos();
    const std::vector<std::pair<const char*, QWidget*>> edits = {
        {"change the occasion", &occasion.changeOccasion()},
        {"landscape", &occasion.orientation().landscape()},
        {"portrait", &occasion.orientation().portrait()},
        {"numeral", &sidebar.lookSection().numeral()},
        {"filled shape", &sidebar.lookSection().mosaicType().filled()},
        {"open grid", &sidebar.lookSection().mosaicType().open()},
        {"fewer", &numbers.tile(0)},
        {"balanced", &numbers.tile(1)},
        {"more", &numbers.tile(2)},
        {"lay out again", &numbers.layOutAgain()},
        {"design ideas", &sidebar.designIdeas()},
    };
    const std::vector<std::pair<const char*, QWidget*>> fields = {
        {"name", &occasion.nameField()},
        {"caption", &sidebar.captionSection().captionField()},
        {"small line", &sidebar.captionSection().footerField()},
        {"tab switch", &sidebar.tabSwitch()},
    };
    for (const auto& [name, widget] : edits)
        QVERIFY2(widget->isEnabled(), name);

    project.session->run("render", JSON::object({{"paper", "50x70"}}));
    QVERIFY(project.session->job().busy);
    for (const auto& [name, widget] : edits)
        QVERIFY2(!widget->isEnabled(), name);
    for (const auto& [name, widget] : fields)
        QVERIFY2(widget->isEnabled(), name);
    testing::saveScreenshot(sidebar, "sidebar-busy");

    project.engine.release();
    QVERIFY(testing::waitUntilIdle(*project.session));
    for (const auto& [name, widget] : edits)
        QVERIFY2(widget->isEnabled(), name);
}

void StudioSidebarTest::placesTheDesignControlsWithTheirValues()
{
    const DesignControlStandIns standIns;
    SidebarProject project;
    project.setLayout({{"title", "Anna"}, {"caption", "Forty years of sunshine"}, {"years", "1985 - 2025"}});
    StudioSidebar sidebar(*project.session);

    QCOMPARE(StudioSidebar::posterTextValue(*project.session, "title"), QString("Anna"));
    const struct {
        QWidget* field;
        const char* key;
        QString current;
        QString label;
        QString prompt;
    } fields[] = {
        {&sidebar.occasionSection().nameField(), "display_name", "Anna", "Name on the poster",
         "For example: Anna, Grandma or the Millers"},
        {&sidebar.captionSection().captionField(), "caption", "Forty years of sunshine", "Caption", "A line under the mosaic"},
        {&sidebar.captionSection().footerField(), "footer", "1985 - 2025", "Small line",
         "Optional, for example: Original since 1986"},
    };
    for (const auto& f : fields) {
        QCOMPARE(valueOf(*f.field, "key"), QString(f.key));
        QCOMPARE(valueOf(*f.field, "current"), f.current);
        QCOMPARE(valueOf(*f.field, "label"), f.label);
        QCOMPARE(valueOf(*f.field, "prompt"), f.prompt);
    }
    QCOMPARE(sidebar.occasionSection().nameBlock().label().text(), QString("Name"));
    QCOMPARE(valueOf(sidebar.lookSection().backgroundPicker(), "columns"), QString("32 32 6"));
    QVERIFY(sidebar.captionSection().captionFacePicker().property("hasCaption").toBool());

    // New values follow the session; the face picker asks about the stored caption.
    project.setLayout({{"title", "Bea"}, {"caption", ""}, {"years", nullptr}});
    project.project.writeSettings(JSON::object({{"display_name", "Bea"}, {"footer", "since 2001"}, {"occasion", "40"},
                                                {"typography", "studio"}}));
    project.session->reload();
    QCOMPARE(valueOf(sidebar.occasionSection().nameField(), "current"), QString("Bea"));
    QCOMPARE(valueOf(sidebar.captionSection().captionField(), "current"), QString());
    QCOMPARE(valueOf(sidebar.captionSection().footerField(), "current"), QString("since 2001"));
    QVERIFY(!sidebar.captionSection().captionFacePicker().property("hasCaption").toBool());

    // Poster texts that cannot be worked out (an occasion no poster can carry) leave the fields empty.
    project.setLayout({{"occasion", "a very long word"}});
    QCOMPARE(StudioSidebar::posterTextValue(*project.session, "title"), QString());
    QCOMPARE(valueOf(sidebar.occasionSection().nameField(), "current"), QString());

    // Without factories the places show what comes there.
    StudioViews::shared() = StudioViews{};
    StudioSidebar plain(*project.session);
    QVERIFY(dynamic_cast<ControlPlaceholder*>(&plain.letteringSection().textStylePicker()) != nullptr);
    QCOMPARE(dynamic_cast<ControlPlaceholder*>(&plain.letteringSection().nameSizeSlider())->view(), QString("NameSizeSlider"));
}

void StudioSidebarTest::keepsMoreOptionsInTheStudioPreferences()
{
    const QString key = StudioSidebar::moreOptionsPref;
    {
        // No preference yet: closed, and making the sidebar writes nothing.
        SidebarProject project;
        StudioSidebar sidebar(*project.session);
        QVERIFY(!sidebar.moreOpen());
        QCOMPARE(studioPref(key), std::nullopt);
        QSignalSpy changes(&sidebar, &StudioSidebar::moreOpenChanged);
        sidebar.setMoreOpen(true);
        QCOMPARE(studioPref(key), std::optional<QString>("1"));
        sidebar.setMoreOpen(false);
        QCOMPARE(studioPref(key), std::optional<QString>("0"));
        QCOMPARE(changes.size(), 2);

        // Open, then another step: it stays open; the preference changed meanwhile wins.
        sidebar.setMoreOpen(true);
        project.session->setStep(JourneyStep::choose);
        QVERIFY(sidebar.moreOpen());
        setStudioPref(key, "0");
        project.session->setStep(JourneyStep::mosaic);
        QVERIFY(!sidebar.moreOpen());
        QCOMPARE(studioPref(key), std::optional<QString>("0"));
    }
    const struct {
        const char* stored;
        bool open;
    } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"", false}, {"true", false}};
    for (const auto& c : cases) {
        SidebarProject project;
        setStudioPref(key, c.stored);
        StudioSidebar sidebar(*project.session);
        QVERIFY2(sidebar.moreOpen() == c.open, c.stored);
        QCOMPARE(studioPref(key), std::optional<QString>(c.stored));
    }
}

void StudioSidebarTest::countsFriendsUploadsInTheirSegment()
{
    QCOMPARE(TabSwitch::segmentLabel(StudioTab::uploads, 0), QString("Friends"));
    QCOMPARE(TabSwitch::segmentLabel(StudioTab::uploads, 3), QString("Friends · 3"));
    QCOMPARE(TabSwitch::segmentLabel(StudioTab::collection, 3), QString("Photos"));

    SidebarProject project;
    StudioSidebar sidebar(*project.session);
    auto& tabs = sidebar.tabSwitch();
    QCOMPARE(tabs.segment(StudioTab::mosaic).text(), QString("Vizuvo"));
    QCOMPARE(tabs.segment(StudioTab::collection).text(), QString("Photos"));
    QCOMPARE(tabs.segment(StudioTab::uploads).text(), QString("Friends"));
    QCOMPARE(tabs.accessibleName(), QString("View"));

    project.project.setPhotos({testing::photoRecord("photo-00"), testing::uploadRecord("u1", "staged"),
                               testing::uploadRecord("u2", "staged"), testing::uploadRecord("u3", "staged"),
                               testing::uploadRecord("u4", "later"), testing::uploadRecord("u5", "approved")});
    project.session->reload();
    QCOMPARE(tabs.segment(StudioTab::uploads).text(), QString("Friends · 3"));
    // An upload in a tile is used, not waiting.
    project.project.setTiles({"u1", "photo-00"});
    project.session->reload();
    QCOMPARE(tabs.segment(StudioTab::uploads).text(), QString("Friends · 2"));
}

void StudioSidebarTest::switchesTabsThroughTheWindowsTab()
{
    SidebarProject project;
    StudioSidebar sidebar(*project.session);
    showSidebar(sidebar);
    auto& tabs = sidebar.tabSwitch();
    QSignalSpy changes(&sidebar, &StudioSidebar::tabChanged);
    QVERIFY(tabs.segment(StudioTab::mosaic).isChecked());

    QTest::mouseClick(&tabs.segment(StudioTab::collection), Qt::LeftButton);
    QCOMPARE(sidebar.tab(), StudioTab::collection);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().value<StudioTab>(), StudioTab::collection);
    QVERIFY(tabs.segment(StudioTab::collection).isChecked());
    // The chosen segment again changes nothing.
    QTest::mouseClick(&tabs.segment(StudioTab::collection), Qt::LeftButton);
    QCOMPARE(changes.size(), 1);

    // The window sets its tab: shown, and not sent back.
    sidebar.setTab(StudioTab::uploads);
    QVERIFY(tabs.segment(StudioTab::uploads).isChecked());
    QVERIFY(!tabs.segment(StudioTab::collection).isChecked());
    QCOMPARE(changes.size(), 2);
    sidebar.setTab(StudioTab::uploads);
    QCOMPARE(changes.size(), 2);
}

void StudioSidebarTest::pinsTheFooterUnderTheScrollingColumn()
{
    // The design controls' places show what comes there.
    SidebarProject project;
    project.setLayout({{"occasion", "\u2665"}, {"orientation", "portrait"}, {"requested", 999}, {"tile_mm", 23},
                       {"paper", "50x70"}, {"count", 480}});
    StudioSidebar sidebar(*project.session);
    for (const int height : {1400, 700, 420}) {
        showSidebar(sidebar, height);
        QTest::qWait(20);
        QWidget& footer = sidebar.footer();
        // The footer keeps its full height at the foot of the column; the scroll area gives way.
        QCOMPARE(footer.geometry().bottom(), sidebar.height() - 1);
        QCOMPARE(footer.height(), footer.hasHeightForWidth() ? footer.heightForWidth(footer.width())
                                                             : footer.sizeHint().height());
        QVERIFY(sidebar.numberOfPhotos().layOutAgain().isVisibleTo(&sidebar));
        QCOMPARE(sidebar.scrollArea().geometry().bottom() + 2, footer.geometry().top());
        QCOMPARE(sidebar.scrollArea().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(sidebar.scrollArea().verticalScrollBar()->isVisible());
        QCOMPARE(sidebar.scrollArea().verticalScrollBar()->maximum() > 0, height < 1400);
    }
    // The window's narrowest sidebar column holds it.
    QVERIFY2(sidebar.minimumSizeHint().width() <= 270, qPrintable(QString::number(sidebar.minimumSizeHint().width())));
    sidebar.resize(300, 700);
    QTest::qWait(20);
    testing::saveScreenshot(sidebar, "sidebar-footer-pinned");
    sidebar.scrollArea().verticalScrollBar()->setValue(sidebar.scrollArea().verticalScrollBar()->maximum());
    testing::saveScreenshot(sidebar, "sidebar-footer-pinned-scrolled");
}

void StudioSidebarTest::showsTheSidebarInBothAppearances()
{
    // The design controls' places show what comes there.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        SidebarProject project;
        project.setLayout({{"tile_mm", 23}, {"paper", "50x70"}, {"count", 480}, {"requested", nullptr}, {"grid", 1}});
        StudioSidebar sidebar(*project.session);
        showSidebar(sidebar, 1250);
        QTest::qWait(50);
        testing::saveScreenshot(sidebar, dark ? "sidebar-dark" : "sidebar-light");
    }
    Appearance::shared().setOverride(false);
    SidebarProject project;
    project.setLayout({{"occasion", "\u2665"}, {"orientation", "portrait"}, {"grid", 2}, {"density", "detailed"},
                       {"requested", 999}, {"paper", "US18x24"}, {"tile_mm", 25.4}, {"count", 360}});
    project.project.setPhotos({testing::photoRecord("photo-00"), testing::uploadRecord("u1", "staged"),
                               testing::uploadRecord("u2", "staged"), testing::uploadRecord("u3", "staged")});
    project.session->reload();
    StudioSidebar sidebar(*project.session);
    showSidebar(sidebar, 1250);
    QTest::qWait(50);
    testing::saveScreenshot(sidebar, "sidebar-portrait-heart");
}

RIRAZOVAR_QT_TEST(StudioSidebarTest)

}  // namespace rirazovar

#include "studio_sidebar_test.moc"
