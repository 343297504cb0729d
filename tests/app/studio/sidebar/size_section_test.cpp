#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_style.h"
#include "app/studio/choice_tile.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/fitting_label.h"
#include "app/studio/sidebar/more_options.h"
#include "app/studio/sidebar/size_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/print/catalog.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::SidebarProject;
using testing::TestCatalogue;
using Papers = std::vector<std::string>;

namespace {

void showSized(QWidget& widget)
{
    widget.resize(300, widget.sizeHint().height());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

Papers names(const std::vector<QAbstractButton*>& rows)
{
    Papers papers;
    for (const QAbstractButton* row : rows)
        papers.push_back(row->objectName().toStdString());
    return papers;
}

std::string joinedSizes(const Papers& papers)
{
    std::string text;
    for (const std::string& paper : papers)
        text += (text.empty() ? "" : " ") + paper;
    return text;
}

bool tileChosen(const QAbstractButton& button)
{
    const auto* look = dynamic_cast<const ChoiceTile*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

bool choiceChosen(const QAbstractButton& button)
{
    const auto* look = dynamic_cast<const ChoiceStyle*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

// What the size preview's maker was given.
struct ScaleCall {
    std::string paper;
    bool portrait = true;
    Papers scale;
};

}  // namespace

class SizeSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanup() { StudioViews::shared() = StudioViews{}; }

    void offersThePapersOfTheSystemInUse();
    void listsThePapersWithThePostersChecked();
    void choosingAPaperClosesTheListAndSendsOnlyAnother();
    void thePopoversCloseOnASecondPressOrOutside();
    void previewsTheSizeAtTheScaleOfEveryPaperOffered();
    void switchesThePaperSystem();
    void offersThePaperSystemOnlyWhereTheSizesDiffer();
    void disablesThePaperButNotThePreviewWhileAJobRuns();
};

void SizeSectionTest::offersThePapersOfTheSystemInUse()
{
    const char* const steps = R"({"countries": ["NL"], "print": {"sizes": ["A0", "50x70", "70x100"]}})";
    const struct {
        const char* name;
        const char* catalogue;  // none for no catalogue
        const char* system;
        const char* current;
        Papers offered;
    } cases[] = {
        {"no catalogue, centimetres", nullptr, "iso", "A2", {"A0", "70x100", "50x70", "A2", "A3"}},
        {"no catalogue, US sizes", nullptr, "us", "A2", {"US24x36", "US18x24", "US11x17", "A2"}},
        {"no catalogue, an inch paper in centimetres", nullptr, "iso", "US18x24",
         {"A0", "70x100", "50x70", "A2", "A3", "US18x24"}},
        {"no catalogue, an unknown paper", nullptr, "us", "B1", {"US24x36", "US18x24", "US11x17", "B1"}},
        // The catalogue lists the smallest first; the list, the largest.
        {"steps a, b, c", steps, "iso", "50x70", {"A0", "70x100", "50x70"}},
        {"steps, a paper no longer offered", steps, "iso", "A2", {"A0", "70x100", "50x70", "A2"}},
        {"both systems, US sizes", TestCatalogue::bothSystems, "us", "US11x17", {"US24x36", "US18x24", "US11x17"}},
        {"both systems, a centimetre paper in US sizes", TestCatalogue::bothSystems, "us", "50x70",
         {"US24x36", "US18x24", "US11x17", "50x70"}},
        // A region that sells no US sizes offers its centimetre ones.
        {"centimetres only, US sizes", steps, "us", "A0", {"A0", "70x100", "50x70"}},
    };
    for (const auto& c : cases) {
        const TestCatalogue catalogue(c.catalogue);
        const testing::TemporaryHome home;
        setStudioPref(QStringLiteral("studio.paperSystem"), c.system);
        QCOMPARE(joinedSizes(StudioSidebar::offeredPapers(c.current)), joinedSizes(c.offered));
    }
}

void SizeSectionTest::listsThePapersWithThePostersChecked()
{
    const TestCatalogue catalogue;
    const struct {
        const char* name;
        JSON paper;        // null: none in the layout
        JSON orientation;
        Papers rows;
        std::string checked;
        QString buttonLabel;
    } cases[] = {
        {"no paper", JSON(), "landscape", {"A0", "70x100", "50x70", "A2", "A3"}, "A2", QStringLiteral("A2 · 59 × 42 cm")},
        {"paper not a text", 7, "landscape", {"A0", "70x100", "50x70", "A2", "A3"}, "A2", QStringLiteral("A2 · 59 × 42 cm")},
        {"portrait 50 × 70", "50x70", "portrait", {"A0", "70x100", "50x70", "A2", "A3"}, "50x70", QStringLiteral("50 × 70 cm")},
        {"an inch paper", "US18x24", "portrait", {"A0", "70x100", "50x70", "A2", "A3", "US18x24"}, "US18x24",
         QStringLiteral("18 × 24 in (46 × 61 cm)")},
    };
    for (const auto& c : cases) {
        SidebarProject project;
        project.setLayout({{"paper", c.paper}, {"orientation", c.orientation}});
        SizeSection section(*project.session);
        showSized(section);
        QCOMPARE(section.paperLabel().text(), c.buttonLabel);
        QCOMPARE(section.paperButton().accessibleName(), QString("Print format"));
        QCOMPARE(accessibleValue(section.paperButton()), c.buttonLabel);
        QVERIFY2(section.paperRows().empty(), c.name);

        QTest::mouseClick(&section.paperButton(), Qt::LeftButton);
        QVERIFY2(section.showingSizes() && section.paperList() != nullptr && section.paperList()->isVisible(), c.name);
        QVERIFY2(tileChosen(section.paperButton()), c.name);
        QCOMPARE(section.paperList()->width(), SizeSection::listWidth);
        const auto rows = section.paperRows();
        QCOMPARE(joinedSizes(names(rows)), joinedSizes(c.rows));
        const bool portrait = c.orientation == JSON("portrait");
        for (QAbstractButton* row : rows) {
            const std::string paper = row->objectName().toStdString();
            const bool checked = paper == c.checked;
            QCOMPARE(row->accessibleName(), PaperSystem::sizeLabel(paper, portrait));
            QCOMPARE(row->findChild<QLabel*>()->text(), PaperSystem::sizeLabel(paper, portrait));
            QVERIFY2((row->findChild<QWidget*>("checkmark") != nullptr) == checked, paper.c_str());
            QCOMPARE(accessibleValue(*row), checked ? QString("chosen") : QString());
        }
        section.setShowingSizes(false);
        QVERIFY(!tileChosen(section.paperButton()));
    }
}

void SizeSectionTest::choosingAPaperClosesTheListAndSendsOnlyAnother()
{
    const TestCatalogue catalogue;
    SidebarProject project;
    project.setLayout({{"paper", "50x70"}});
    SizeSection section(*project.session);
    showSized(section);
    QSignalSpy closings(&section, &SizeSection::showingSizesChanged);

    // The checked paper: the list closes, nothing is sent.
    section.setShowingSizes(true);
    QAbstractButton* checked = section.paperList()->findChild<QAbstractButton*>("50x70");
    QTest::mouseClick(checked, Qt::LeftButton);
    QVERIFY(!section.showingSizes());
    QVERIFY(!tileChosen(section.paperButton()));
    QVERIFY(testing::waitUntilIdle(*project.session));
    QVERIFY(project.engine.calls().empty());
    QCOMPARE(closings.size(), 2);

    // Another paper: closes, and asks for it.
    section.setShowingSizes(true);
    QTest::mouseClick(section.paperList()->findChild<QAbstractButton*>("A0"), Qt::LeftButton);
    QVERIFY(!section.showingSizes());
    QVERIFY(testing::waitUntilIdle(*project.session));
    QCOMPARE(project.lastCall(), std::string(R"(render {"paper": "A0"})"));
    QCOMPARE(project.engine.calls().size(), 1U);

    // The label follows the layout the edit makes.
    project.setLayout({{"paper", "A0"}, {"orientation", "portrait"}});
    QCOMPARE(section.paperLabel().text(), QStringLiteral("A0 · 84 × 119 cm"));
}

void SizeSectionTest::thePopoversCloseOnASecondPressOrOutside()
{
    const TestCatalogue catalogue;
    SidebarProject project;
    SizeSection section(*project.session);
    showSized(section);
    const struct {
        const char* name;
        QAbstractButton* button;
        std::function<bool()> showing;
        std::function<QWidget*()> popover;
    } popovers[] = {
        {"paper list", &section.paperButton(), [&] { return section.showingSizes(); }, [&] { return section.paperList(); }},
        {"size preview", &section.rulerButton(), [&] { return section.showingSizePreview(); },
         [&] { return section.sizePreview(); }},
    };
    for (const auto& p : popovers) {
        // A second press on its button closes it.
        QTest::mouseClick(p.button, Qt::LeftButton);
        QVERIFY2(p.showing() && tileChosen(*p.button), p.name);
        QTest::mouseClick(p.button, Qt::LeftButton);
        QVERIFY2(!p.showing() && !tileChosen(*p.button), p.name);

        // A press outside closes it, and the flag goes back to false. A press on its own button is not
        // handed on to open it again.
        QTest::mouseClick(p.button, Qt::LeftButton);
        QPointer<QWidget> popover = p.popover();
        QVERIFY2(popover != nullptr && popover->isVisible(), p.name);
        const QPoint outside = popover->mapFromGlobal(section.mapToGlobal(QPoint(section.width() - 2, 2)));
        QTest::mouseClick(popover, Qt::LeftButton, {}, outside);
        QVERIFY2(!p.showing() && !tileChosen(*p.button), p.name);
        QVERIFY2(popover == nullptr || !popover->testAttribute(Qt::WA_NoMouseReplay), p.name);

        QTest::mouseClick(p.button, Qt::LeftButton);
        popover = p.popover();
        QTest::mousePress(popover, Qt::LeftButton, {}, popover->mapFromGlobal(p.button->mapToGlobal(QPoint(3, 3))));
        QVERIFY2(!p.showing(), p.name);
        QVERIFY2(popover == nullptr || popover->testAttribute(Qt::WA_NoMouseReplay), p.name);
    }
    QVERIFY(testing::waitUntilIdle(*project.session));
    QVERIFY(project.engine.calls().empty());
}

void SizeSectionTest::previewsTheSizeAtTheScaleOfEveryPaperOffered()
{
    const TestCatalogue catalogue(TestCatalogue::bothSystems);
    std::vector<ScaleCall> calls;
    StudioViews::shared().sizeScale = [&calls](const std::string& paper, bool portrait, const Papers& scale) {
        calls.push_back({paper, portrait, scale});
        return new QWidget;
    };
    const struct {
        const char* orientation;
        bool portrait;
        QString headline;
    } cases[] = {{"landscape", false, QStringLiteral("70 × 100 cm")}, {"portrait", true, QStringLiteral("70 × 100 cm")}};
    for (const auto& c : cases) {
        calls.clear();
        SidebarProject project;
        project.setLayout({{"paper", "70x100"}, {"orientation", c.orientation}});
        SizeSection section(*project.session);
        showSized(section);
        QCOMPARE(section.rulerButton().accessibleName(), QString("Size preview"));
        QVERIFY(section.rulerButton().toolTip().contains("To scale, beside a person of 1.70 m."));
        QTest::mouseClick(&section.rulerButton(), Qt::LeftButton);
        QCOMPARE(calls.size(), 1U);
        QCOMPARE(calls[0].paper, std::string("70x100"));
        QCOMPARE(calls[0].portrait, c.portrait);
        QCOMPARE(joinedSizes(calls[0].scale), std::string("A0 70x100 50x70"));
        QWidget* popover = section.sizePreview();
        QCOMPARE(popover->width(), SizeSection::previewWidth);
        const auto labels = popover->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->text(), c.headline);
        QCOMPARE(labels[1]->text(), QString("To scale, beside a person of 1.70 m."));
        QCOMPARE(popover->findChild<QWidget*>("sizeScale")->height(), SizeSection::scaleHeight);
    }

    // Without its maker the place names the drawing.
    StudioViews::shared() = StudioViews{};
    SidebarProject project;
    SizeSection section(*project.session);
    section.setShowingSizePreview(true);
    auto* placeholder = dynamic_cast<ControlPlaceholder*>(section.sizePreview()->findChild<QWidget*>("sizeScale"));
    QVERIFY(placeholder != nullptr);
    QCOMPARE(placeholder->view(), QString("SizeScale"));
}

void SizeSectionTest::switchesThePaperSystem()
{
    const TestCatalogue catalogue(TestCatalogue::bothSystems);
    const struct {
        const char* name;
        JSON paper;
        PaperSystem chosen;
        std::string sent;  // empty for nothing
    } cases[] = {
        {"US sizes on an inch paper", "US18x24", PaperSystem::us, ""},
        {"US sizes on A2", "A2", PaperSystem::us, R"(render {"paper": ")" + Catalog::sizeStepMatch("A2", true) + "\"}"},
        {"US sizes without a paper", JSON(), PaperSystem::us,
         R"(render {"paper": ")" + Catalog::sizeStepMatch("A2", true) + "\"}"},
        {"centimetres on 50 × 70", "50x70", PaperSystem::iso, ""},
        {"centimetres on an inch paper", "US24x36", PaperSystem::iso,
         R"(render {"paper": ")" + Catalog::sizeStepMatch("US24x36", false) + "\"}"},
    };
    for (const auto& c : cases) {
        SidebarProject project;
        project.setLayout({{"paper", c.paper}});
        PaperSizeBlock block(*project.session);
        showSized(block);
        QCOMPARE(block.label().text(), QString("Paper size"));
        QCOMPARE(block.centimetres().text(), QString("Centimetre sizes"));
        QCOMPARE(block.us().text(), QString("US sizes"));
        const bool inch = c.paper.asString() && c.paper.asString()->starts_with("US");
        QVERIFY2(choiceChosen(block.us()) == inch && choiceChosen(block.centimetres()) == !inch, c.name);

        // Opening the project may already have moved a size the shop no longer prints.
        QVERIFY(testing::waitUntilIdle(*project.session));
        const std::size_t before = project.engine.calls().size();
        QTest::mouseClick(c.chosen == PaperSystem::us ? &block.us() : &block.centimetres(), Qt::LeftButton);
        QCOMPARE(studioPref(QStringLiteral("studio.paperSystem")), std::optional<QString>(c.chosen.rawValue()));
        QCOMPARE(PaperSystem::current(), c.chosen);
        QVERIFY(testing::waitUntilIdle(*project.session));
        QCOMPARE(project.engine.calls().size(), before + (c.sent.empty() ? 0 : 1));
        if (!c.sent.empty())
            QVERIFY2(project.lastCall() == c.sent, (std::string(c.name) + ": " + project.lastCall()).c_str());
    }
    // The move sends the size the catalogue offers nearest: "US18x24" for A2 here.
    QCOMPARE(Catalog::sizeStepMatch("A2", true), std::string("US18x24"));
}

void SizeSectionTest::offersThePaperSystemOnlyWhereTheSizesDiffer()
{
    const struct {
        const char* name;
        const char* catalogue;
        bool block;
        QString subtitle;
    } cases[] = {
        {"no catalogue", nullptr, false, "Favorites"},
        {"centimetres only", R"({"countries": ["NL"], "print": {"sizes": ["A0", "50x70"]}})", false, "Favorites"},
        {"both systems", TestCatalogue::bothSystems, true, "Centimetre or US sizes, Favorites"},
    };
    for (const auto& c : cases) {
        const TestCatalogue catalogue(c.catalogue);
        SidebarProject project;
        QCOMPARE(StudioSidebar::paperSystemsDiffer(), c.block);
        setStudioPref(StudioSidebar::moreOptionsPref, "1");
        StudioSidebar sidebar(*project.session);
        sidebar.resize(300, 900);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto& more = sidebar.moreOptions();
        QVERIFY2((more.paperSize() != nullptr && more.paperSize()->isVisibleTo(&sidebar)) == c.block, c.name);
        QCOMPARE(more.favorites().isVisibleTo(&sidebar), true);
        // Closed, the subtitle says what the group holds.
        sidebar.setMoreOpen(false);
        QCOMPARE(more.row().subtitle().text(), c.subtitle);
        QVERIFY(more.row().subtitle().isVisibleTo(&sidebar));
    }
}

void SizeSectionTest::disablesThePaperButNotThePreviewWhileAJobRuns()
{
    const TestCatalogue catalogue(TestCatalogue::bothSystems);
    SidebarProject project({.setup = {}, .held = true});
    SizeSection section(*project.session);
    PaperSizeBlock block(*project.session);
    project.session->run("render", JSON::object({{"palette", "ivory"}}));
    QVERIFY(project.session->job().busy);
    QVERIFY(!section.paperButton().isEnabled());
    QVERIFY(section.rulerButton().isEnabled());
    QVERIFY(!block.centimetres().isEnabled());
    QVERIFY(!block.us().isEnabled());
    section.setShowingSizePreview(true);
    QVERIFY(section.sizePreview() != nullptr);
    project.engine.release();
    QVERIFY(testing::waitUntilIdle(*project.session));
    QVERIFY(section.paperButton().isEnabled());
    QVERIFY(block.us().isEnabled() && block.centimetres().isEnabled());
}

RIRAZOVAR_QT_TEST(SizeSectionTest)

}  // namespace rirazovar

#include "size_section_test.moc"
