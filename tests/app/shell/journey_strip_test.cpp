#include "app/shell/journey_strip.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/shell/root_content.h"
#include "app/studio/studio_sheet.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

Q_DECLARE_METATYPE(rirazovar::JourneyStripInputs)
Q_DECLARE_METATYPE(rirazovar::JourneyStrip::Arrangement)

namespace rirazovar {

namespace {

using S = JourneyStep;
using Arrangement = JourneyStrip::Arrangement;

void settleStrip()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

JourneyStripInputs inputsOf(S current, std::set<S> reachable, std::optional<MakePosition> position = std::nullopt)
{
    JourneyStripInputs inputs;
    inputs.current = current;
    inputs.reachable = std::move(reachable);
    inputs.makePosition = position;
    return inputs;
}

// The strip of an open project, as its host makes it.
JourneyStripInputs sessionInputs(S current, bool completion = false)
{
    RootState state;
    state.phase = StudioModel::Phase::studio;
    state.sessionStep = current;
    state.completion = completion;
    return journeyStripInputs(state);
}

QString stageName(JourneyStage stage)
{
    switch (stage) {
    case JourneyStage::make: return QStringLiteral("make");
    case JourneyStage::fineTune: return QStringLiteral("fineTune");
    case JourneyStage::choose: return QStringLiteral("choose");
    case JourneyStage::order: return QStringLiteral("order");
    }
    return {};
}

QString stateName(JourneyStrip::State state)
{
    switch (state) {
    case JourneyStrip::State::done: return QStringLiteral("done");
    case JourneyStrip::State::current: return QStringLiteral("current");
    case JourneyStrip::State::ahead: return QStringLiteral("ahead");
    }
    return {};
}

// The strip's decisions in one line: each stage's state and click target ("make=done>person"); the
// sub-steps shown (* current, + enabled); the position text.
QString decisions(const JourneyStripInputs& inputs)
{
    QStringList stages;
    for (const JourneyStage stage : Journey::allStages) {
        QString text = stageName(stage) + u'=' + stateName(JourneyStrip::stageState(stage, inputs.current));
        if (const auto target = JourneyStrip::stageTarget(stage, inputs))
            text += u'>' + journeyStepName(*target);
        stages << text;
    }
    const JourneyStrip::Detail detail = JourneyStrip::currentDetail(inputs);
    QStringList steps;
    for (const S step : detail.subSteps) {
        const bool current = JourneyStrip::stepState(step, inputs.current) == JourneyStrip::State::current;
        steps << journeyStepName(step) + (current                                   ? QStringLiteral("*")
                                          : JourneyStrip::stepEnabled(step, inputs) ? QStringLiteral("+")
                                                                                    : QString());
    }
    return stages.join(u' ') + QStringLiteral(" | ") + (steps.isEmpty() ? QStringLiteral("-") : steps.join(u',')) +
           QStringLiteral(" | ") + (detail.position ? JourneyStrip::positionText(*detail.position) : QStringLiteral("-"));
}

// What the strip widget shows, in the same form, read from its elements.
QString shown(const JourneyStrip& strip)
{
    QStringList stages;
    for (const JourneyStage stage : Journey::allStages) {
        const JourneyStripItem& chip = strip.stageChip(stage);
        QString text = stageName(stage) + u'=' +
                       (chip.look().badge == JourneyStripItem::Badge::check ? QStringLiteral("✓")
                                                                             : QString::number(chip.look().number));
        if (chip.look().showsTitle)
            text += u' ' + chip.look().title;
        if (chip.isEnabled())
            text += u'>' + journeyStepName(*chip.target());
        stages << text;
    }
    QStringList steps;
    for (const S step : Journey::steps(JourneyStage::make)) {
        const JourneyStripItem& item = strip.subStep(step);
        if (!item.isVisibleTo(&strip))
            continue;
        steps << item.look().title + (item.look().capsule ? QStringLiteral("*")
                                      : item.isEnabled()  ? QStringLiteral("+")
                                                          : QString());
    }
    const JourneyStripItem& position = strip.positionItem();
    return stages.join(u' ') + QStringLiteral(" | ") + (steps.isEmpty() ? QStringLiteral("-") : steps.join(u',')) +
           QStringLiteral(" | ") + (position.isVisibleTo(&strip) ? position.look().title : QStringLiteral("-"));
}

QAccessibleInterface* accessible(QWidget& widget) { return QAccessible::queryAccessibleInterface(&widget); }

void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)), widget.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// The texts of a sheet's StudioLabels, in the order they were made.
QStringList stripLabelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const StudioLabel* label : widget.findChildren<StudioLabel*>())
        texts << label->plainText();
    return texts;
}

// A window of the studio's width with the "How it works" sheet open over it.
struct OpenHowItWorks {
    QWidget window;
    std::unique_ptr<StudioSheet> sheet;
    HowItWorksSheet* content = nullptr;

    // Shows the window, `height` points tall, and opens the sheet over it; false when either did not show.
    bool open(int height)
    {
        window.resize(1180, height);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        sheet = std::make_unique<StudioSheet>(window, true);
        content = new HowItWorksSheet;
        sheet->setContent(content);
        sheet->open();
        if (!QTest::qWaitFor([this] { return sheet->isVisible(); }))
            return false;
        settleStrip();
        return true;
    }
};

}  // namespace

class JourneyStripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void decisionsFollowTheInputs_data();
    void decisionsFollowTheInputs();
    void theStripDrawsItsDecisions();
    void tooltipsFollowTheArrangement_data();
    void tooltipsFollowTheArrangement();
    void hoverKeepsTheLatestEntry_data();
    void hoverKeepsTheLatestEntry();
    void thePointerMarksTheTargetItWillChoose();
    void clicksChooseOnlyTheirTargets();
    void assistiveTechnologyReadsNamesAndStates();
    void theArrangementFollowsTheWidth();
    void screenshotsInEachArrangement();
    void theSheetExplainsTheFourStages();
    void longContentScrollsAboveClose();
    void closeAndEscapeEndTheSheet();
};

void JourneyStripTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
}

void JourneyStripTest::cleanup()
{
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
}

void JourneyStripTest::decisionsFollowTheInputs_data()
{
    QTest::addColumn<JourneyStripInputs>("inputs");
    QTest::addColumn<QString>("line");
    const std::set<S> firstRun{S::photos, S::person};
    const std::set<S> withMaker{S::photos, S::person, S::occasion};
    QTest::newRow("who, maker at 1 of 7: the position replaces the sub-steps")
        << inputsOf(S::person, firstRun, MakePosition{1, 7})
        << "make=current fineTune=ahead choose=ahead order=ahead | - | 1 of 7";
    QTest::newRow("photos: the sub-steps, photos current, no position")
        << inputsOf(S::photos, firstRun)
        << "make=current fineTune=ahead choose=ahead order=ahead | photos*,person+,occasion | -";
    QTest::newRow("photos with a maker: occasion can be chosen")
        << inputsOf(S::photos, withMaker)
        << "make=current fineTune=ahead choose=ahead order=ahead | photos*,person+,occasion+ | -";
    QTest::newRow("who without a position: 1 of 2")
        << inputsOf(S::person, firstRun)
        << "make=current fineTune=ahead choose=ahead order=ahead | photos+,person*,occasion | 1 of 2";
    QTest::newRow("occasion without a position: 2 of 2")
        << inputsOf(S::occasion, withMaker)
        << "make=current fineTune=ahead choose=ahead order=ahead | photos+,person+,occasion* | 2 of 2";
    QTest::newRow("building: nothing reachable, 7 of 7")
        << inputsOf(S::occasion, {}, MakePosition{7, 7})
        << "make=current fineTune=ahead choose=ahead order=ahead | - | 7 of 7";
    QTest::newRow("the studio") << sessionInputs(S::mosaic)
                                << "make=done>person fineTune=current choose=ahead>choose order=ahead | - | -";
    QTest::newRow("choose, an order completed")
        << sessionInputs(S::choose, true)
        << "make=done>person fineTune=done>mosaic choose=current order=ahead>order | - | -";
    QTest::newRow("order") << sessionInputs(S::order, true)
                           << "make=done>person fineTune=done>mosaic choose=done>choose order=current | - | -";
    QTest::newRow("make only through who: photos and occasion reachable")
        << inputsOf(S::mosaic, {S::photos, S::occasion, S::mosaic, S::choose})
        << "make=done fineTune=current choose=ahead>choose order=ahead | - | -";
    QTest::newRow("nothing reachable") << inputsOf(S::mosaic, {})
                                       << "make=done fineTune=current choose=ahead order=ahead | - | -";
    QTest::newRow("a maker position outside make is not shown")
        << inputsOf(S::choose, {S::mosaic}, MakePosition{3, 7})
        << "make=done fineTune=done>mosaic choose=current order=ahead | - | -";
}

void JourneyStripTest::decisionsFollowTheInputs()
{
    QFETCH(JourneyStripInputs, inputs);
    QFETCH(QString, line);
    QCOMPARE(decisions(inputs), line);
}

void JourneyStripTest::theStripDrawsItsDecisions()
{
    const struct {
        JourneyStripInputs inputs;
        const char* shown;
    } cases[] = {
        {inputsOf(S::person, {S::photos, S::person}, MakePosition{1, 7}),
         "make=1 Make fineTune=2 Fine-tune choose=3 Choose order=4 Order | - | 1 of 7"},
        {inputsOf(S::photos, {S::photos, S::person}),
         "make=1 Make fineTune=2 Fine-tune choose=3 Choose order=4 Order | Photos*,Who+,Occasion | -"},
        {inputsOf(S::occasion, {S::photos, S::person, S::occasion}),
         "make=1 Make fineTune=2 Fine-tune choose=3 Choose order=4 Order | Photos+,Who+,Occasion* | 2 of 2"},
        {sessionInputs(S::mosaic),
         "make=✓ Make>person fineTune=2 Fine-tune choose=3 Choose>choose order=4 Order | - | -"},
        {sessionInputs(S::order, true),
         "make=✓ Make>person fineTune=✓ Fine-tune>mosaic choose=✓ Choose>choose order=4 Order | - | -"},
    };
    JourneyStrip strip(sessionInputs(S::mosaic), {});
    strip.resize(1180, strip.sizeHint().height());
    for (const auto& c : cases) {
        strip.setInputs(c.inputs);
        QCOMPARE(shown(strip), QString(c.shown));
    }

    // The colours of the current stage and the done ones.
    strip.setInputs(sessionInputs(S::choose, true));
    const auto& make = strip.stageChip(JourneyStage::make).look();
    const auto& choose = strip.stageChip(JourneyStage::choose).look();
    const auto& order = strip.stageChip(JourneyStage::order).look();
    QCOMPARE(make.badgeColour, StudioPalette::coral);
    QCOMPARE(make.titleColour, StudioPalette::secondaryInk);
    QVERIFY(!make.semibold);
    QCOMPARE(choose.badgeColour, StudioPalette::coral);
    QCOMPARE(choose.titleColour, StudioPalette::ink);
    QVERIFY(choose.semibold);
    QCOMPARE(order.badgeColour, StudioPalette::secondaryInk);

    // Sub-steps: done in secondary ink, ahead in tertiary.
    strip.setInputs(inputsOf(S::person, {S::photos, S::person}));
    QCOMPARE(strip.subStep(S::photos).look().titleColour, StudioPalette::secondaryInk);
    QCOMPARE(strip.subStep(S::person).look().titleColour, StudioPalette::ink);
    QCOMPARE(strip.subStep(S::occasion).look().titleColour, StudioPalette::tertiaryInk);
}

void JourneyStripTest::tooltipsFollowTheArrangement_data()
{
    QTest::addColumn<Arrangement>("arrangement");
    QTest::addColumn<QStringList>("stages");
    // The studio: Make jumps to a new artwork (its hint), Fine-tune is current, Choose has no hint,
    // Order cannot be chosen.
    const QString hint = newArtworkHint();
    QTest::newRow("centred") << Arrangement::centred << QStringList{hint, "-", "Choose", "-"};
    QTest::newRow("trailing") << Arrangement::trailing << QStringList{hint, "-", "Choose", "-"};
    QTest::newRow("compact: a hidden title becomes the tooltip")
        << Arrangement::compact << QStringList{hint, "-", "Choose", "Order"};
}

void JourneyStripTest::tooltipsFollowTheArrangement()
{
    QFETCH(Arrangement, arrangement);
    QFETCH(QStringList, stages);
    const JourneyStripInputs inputs = sessionInputs(S::mosaic);
    QStringList tips;
    for (const JourneyStage stage : Journey::allStages)
        tips << JourneyStrip::stageToolTip(stage, inputs, arrangement).value_or("-");
    QCOMPARE(tips, stages);

    // Sub-steps: the title while enabled, nothing otherwise, whatever the arrangement.
    const JourneyStripInputs first = inputsOf(S::photos, {S::photos, S::person});
    QCOMPARE(JourneyStrip::stepToolTip(S::person, first), std::optional<QString>("Who"));
    QCOMPARE(JourneyStrip::stepToolTip(S::photos, first), std::nullopt);
    QCOMPARE(JourneyStrip::stepToolTip(S::occasion, first), std::nullopt);
    JourneyStripInputs hinted = first;
    hinted.hints[S::person] = QStringLiteral("Someone else");
    QCOMPARE(JourneyStrip::stepToolTip(S::person, hinted), std::optional<QString>("Someone else"));
}

void JourneyStripTest::hoverKeepsTheLatestEntry_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("hovered");
    // "+x": an enabled element of step x is entered, "~x" a disabled one, "-x" one is left.
    QTest::newRow("enter") << QStringList{"+choose"} << "choose";
    QTest::newRow("enter and leave") << QStringList{"+choose", "-choose"} << "-";
    QTest::newRow("the exit of A after the entry of B keeps B")
        << QStringList{"+choose", "+person", "-choose"} << "person";
    QTest::newRow("in order") << QStringList{"+choose", "-choose", "+person"} << "person";
    QTest::newRow("a disabled element never sets it") << QStringList{"~occasion"} << "-";
    QTest::newRow("leaving a disabled element keeps another's")
        << QStringList{"+person", "~occasion", "-occasion"} << "person";
    QTest::newRow("leaving a disabled element of the same step clears it")
        << QStringList{"+person", "~person", "-person"} << "-";
}

void JourneyStripTest::hoverKeepsTheLatestEntry()
{
    QFETCH(QStringList, events);
    QFETCH(QString, hovered);
    const auto stepNamed = [](QStringView name) {
        for (const S step : Journey::allSteps)
            if (journeyStepName(step) == name)
                return step;
        return S::photos;
    };
    JourneyStrip::Hover hover;
    for (const QString& event : events) {
        const S step = stepNamed(QStringView(event).mid(1));
        if (event.startsWith(u'-'))
            hover.left(step);
        else
            hover.entered(step, event.startsWith(u'+'));
    }
    QCOMPARE(hover.hovered ? journeyStepName(*hover.hovered) : QStringLiteral("-"), hovered);
}

void JourneyStripTest::thePointerMarksTheTargetItWillChoose()
{
    JourneyStrip strip(sessionInputs(S::mosaic), {});
    strip.resize(1180, strip.sizeHint().height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    JourneyStripItem& make = strip.stageChip(JourneyStage::make);
    JourneyStripItem& choose = strip.stageChip(JourneyStage::choose);
    JourneyStripItem& order = strip.stageChip(JourneyStage::order);

    // From Choose to Make, the exit of Choose arriving last.
    enter(choose);
    QCOMPARE(strip.hovered(), std::optional(S::choose));
    QCOMPARE(choose.look().titleColour, StudioPalette::coralInk);
    QVERIFY(choose.look().underlined);
    enter(make);
    leave(choose);
    QCOMPARE(strip.hovered(), std::optional(S::person));
    QVERIFY(make.look().underlined);
    QCOMPARE(make.look().titleColour, StudioPalette::coralInk);
    QVERIFY(!choose.look().underlined);
    QCOMPARE(choose.look().titleColour, StudioPalette::secondaryInk);
    testing::saveScreenshot(strip, "journey-strip-hover");

    // A chip without a target never takes it.
    enter(order);
    QCOMPARE(strip.hovered(), std::optional(S::person));
    leave(order);
    leave(make);
    QCOMPARE(strip.hovered(), std::nullopt);

    // A sub-step under the pointer, then chosen: the new inputs make it current, not underlined.
    strip.setInputs(inputsOf(S::photos, {S::photos, S::person}));
    enter(strip.subStep(S::person));
    QVERIFY(strip.subStep(S::person).look().underlined);
    strip.setInputs(inputsOf(S::person, {S::photos, S::person}));
    QVERIFY(!strip.subStep(S::person).look().underlined);
    QCOMPARE(strip.subStep(S::person).look().titleColour, StudioPalette::ink);
}

void JourneyStripTest::clicksChooseOnlyTheirTargets()
{
    std::vector<S> chosen;
    JourneyStrip strip(sessionInputs(S::mosaic), [&chosen](S step) { chosen.push_back(step); });
    strip.resize(1180, strip.sizeHint().height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    for (const JourneyStage stage : Journey::allStages) {
        JourneyStripItem& chip = strip.stageChip(stage);
        QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    }
    QCOMPARE(chosen, (std::vector{S::person, S::choose}));

    chosen.clear();
    strip.setInputs(inputsOf(S::photos, {S::photos, S::person}));
    for (const S step : Journey::steps(JourneyStage::make)) {
        JourneyStripItem& item = strip.subStep(step);
        QVERIFY(item.isVisible());
        QTest::mouseClick(&item, Qt::LeftButton, {}, item.rect().center());
    }
    QCOMPARE(chosen, (std::vector{S::person}));

    // The keyboard reaches the enabled ones only.
    QCOMPARE(strip.subStep(S::person).focusPolicy(), Qt::TabFocus);
    QCOMPARE(strip.subStep(S::photos).focusPolicy(), Qt::NoFocus);
    QCOMPARE(strip.stageChip(JourneyStage::make).focusPolicy(), Qt::NoFocus);
}

void JourneyStripTest::assistiveTechnologyReadsNamesAndStates()
{
    JourneyStrip strip(sessionInputs(S::mosaic), {});
    const struct {
        JourneyStage stage;
        QAccessible::Role role;
        const char* name;
        const char* value;
    } chips[] = {
        {JourneyStage::make, QAccessible::Button, "Step 1 of 4, Make", "done"},
        {JourneyStage::fineTune, QAccessible::StaticText, "Step 2 of 4, Fine-tune", "current"},
        {JourneyStage::choose, QAccessible::Button, "Step 3 of 4, Choose", "ahead"},
        {JourneyStage::order, QAccessible::StaticText, "Step 4 of 4, Order", "ahead"},
    };
    for (const auto& c : chips) {
        QAccessibleInterface* chip = accessible(strip.stageChip(c.stage));
        QVERIFY(chip);
        QCOMPARE(chip->role(), c.role);
        QCOMPARE(chip->text(QAccessible::Name), QString(c.name));
        QCOMPARE(chip->text(QAccessible::Value), QString(c.value));
        QCOMPARE(chip->childCount(), 0);
        QVERIFY(!chip->state().disabled);
    }

    strip.setInputs(inputsOf(S::person, {S::photos, S::person}));
    const struct {
        S step;
        QAccessible::Role role;
        const char* value;
    } steps[] = {
        {S::photos, QAccessible::Button, "done"},
        {S::person, QAccessible::StaticText, "current"},
        {S::occasion, QAccessible::StaticText, "ahead"},
    };
    for (const auto& c : steps) {
        QAccessibleInterface* step = accessible(strip.subStep(c.step));
        QCOMPARE(step->role(), c.role);
        QCOMPARE(step->text(QAccessible::Name), Journey::title(c.step));
        QCOMPARE(step->text(QAccessible::Value), QString(c.value));
    }
    QCOMPARE(accessible(strip.positionItem())->text(QAccessible::Name), QString("Step 1 of 2"));
    QCOMPARE(strip.positionItem().look().title, QString("1 of 2"));

    installInterfaceLanguage("de");
    strip.setInputs(inputsOf(S::person, {S::photos, S::person}, MakePosition{1, 7}));
    QCOMPARE(accessible(strip.stageChip(JourneyStage::make))->text(QAccessible::Name),
             QString("Schritt 1 von 4, Gestalten"));
    QCOMPARE(accessible(strip.stageChip(JourneyStage::make))->text(QAccessible::Value), QString("aktuell"));
    QCOMPARE(accessible(strip.positionItem())->text(QAccessible::Name), QString("Schritt 1 von 7"));
    QCOMPARE(strip.positionItem().look().title, QString("1 von 7"));
}

void JourneyStripTest::theArrangementFollowsTheWidth()
{
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        JourneyStrip strip(sessionInputs(S::mosaic), {});
        strip.show();
        // The ideal width of the trailing arrangement, and of the centred one with the balancing lockup.
        const int trailing = strip.sizeHint().width();
        const int centred = trailing + strip.lockup().sizeHint().width() + 12;
        const struct {
            int width;
            Arrangement arrangement;
        } cases[] = {
            {centred + 200, Arrangement::centred}, {centred, Arrangement::centred},
            {centred - 1, Arrangement::trailing},  {trailing, Arrangement::trailing},
            {trailing - 1, Arrangement::compact},  {200, Arrangement::compact},
        };
        for (const auto& c : cases) {
            strip.resize(c.width, strip.sizeHint().height());
            QCOMPARE(strip.arrangement(), c.arrangement);
            // The whole row lies inside the strip once it fits, right of the lockup.
            if (c.arrangement != Arrangement::compact) {
                for (const JourneyStage stage : Journey::allStages) {
                    const QRect chip = strip.stageChip(stage).geometry();
                    QVERIFY(chip.left() > strip.lockup().geometry().right() + 12);
                    QVERIFY(chip.right() < strip.width() - 16);
                }
            }
        }
        // Centred: the row's middle is the strip's.
        strip.resize(centred + 200, strip.sizeHint().height());
        const int left = strip.stageChip(JourneyStage::make).geometry().left();
        const int right = strip.stageChip(JourneyStage::order).geometry().right();
        QVERIFY(std::abs((left + right) / 2 - strip.width() / 2) <= 1);
        // Compact: only the current stage keeps its title, and hidden titles become tooltips.
        strip.resize(trailing - 1, strip.sizeHint().height());
        QVERIFY(!strip.stageChip(JourneyStage::make).look().showsTitle);
        QVERIFY(strip.stageChip(JourneyStage::fineTune).look().showsTitle);
        QCOMPARE(strip.stageChip(JourneyStage::order).toolTip(), Journey::title(JourneyStage::order));
        QCOMPARE(strip.stageChip(JourneyStage::make).toolTip(), newArtworkHint());
        QCOMPARE(strip.stageChip(JourneyStage::fineTune).toolTip(), QString());
        QVERIFY(strip.width() < strip.sizeHint().width());
    }
}

void JourneyStripTest::screenshotsInEachArrangement()
{
    const struct {
        const char* name;
        JourneyStripInputs inputs;
    } states[] = {
        {"studio", sessionInputs(S::mosaic)},
        {"photos", inputsOf(S::photos, {S::photos, S::person})},
        {"maker", inputsOf(S::occasion, {S::photos, S::person, S::occasion}, MakePosition{4, 7})},
        {"order", sessionInputs(S::order, true)},
    };
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            for (const auto& state : states) {
                JourneyStrip strip(state.inputs, {});
                strip.show();
                QVERIFY(QTest::qWaitForWindowExposed(&strip));
                const int trailing = strip.sizeHint().width();
                const struct {
                    const char* name;
                    int width;
                    Arrangement arrangement;
                } widths[] = {
                    {"centred", std::max(1180, trailing + strip.lockup().sizeHint().width() + 12),
                     Arrangement::centred},
                    {"trailing", trailing + 20, Arrangement::trailing},
                    {"compact", trailing - 80, Arrangement::compact},
                };
                for (const auto& width : widths) {
                    strip.resize(width.width, strip.sizeHint().height());
                    settleStrip();
                    QCOMPARE(strip.arrangement(), width.arrangement);
                    testing::saveScreenshot(strip, QStringLiteral("journey-strip-%1-%2-%3-%4")
                                                       .arg(state.name, width.name, language,
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light")));
                }
            }
        }
    }
}

void JourneyStripTest::theSheetExplainsTheFourStages()
{
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            OpenHowItWorks shown;
            QVERIFY(shown.open(760));
            StudioSheet& sheet = *shown.sheet;
            HowItWorksSheet* content = shown.content;

            QCOMPARE(content->width(), 520);
            if (QString(language) == "en") {
                const QStringList texts = stripLabelTexts(*content);
                const QStringList expected{
                    "How Rirazovar works",
                    "Four steps, from your photos to a poster at your door and the Immersive video on your TV.",
                    "1", "Make",
                    "Photos  Let Rirazovar read your Photos library. Your photos never leave your computer.",
                    "Who  Pick who the poster is for: one or more people, an album or an event. Photos already "
                    "knows the faces.",
                    "Occasion  A birthday number, a word, a Christmas tree or a heart, and the words on the poster.",
                    "2", "Fine-tune", Journey::detail(S::mosaic),
                    "3", "Choose", Journey::detail(S::choose),
                    "4", "Order", Journey::detail(S::order),
                    "Your photos never leave your computer. A print needs only the photos in the mosaic, at full "
                    "resolution; the print file goes to our print partner, nothing else.",
                };
                QCOMPARE(texts, expected);
                QCOMPARE(content->closeButton().text(), QString("Close"));
            } else {
                QVERIFY(stripLabelTexts(*content).contains("So funktioniert Rirazovar"));
                QCOMPARE(content->closeButton().text(), QString("Schließen"));
            }
            // Short content: the scroll area is as tall as it, with nothing to scroll, and Close follows.
            SheetScrollView& scroll = content->scrollView();
            QVERIFY(scroll.contentHeight() < HowItWorksSheet::maxScrollHeight);
            QCOMPARE(scroll.height(), scroll.contentHeight());
            QVERIFY(!scroll.verticalScrollBar()->isVisible());
            // Every text whole: the labels have the height their width needs.
            for (const StudioLabel* label : content->findChildren<StudioLabel*>())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->plainText()));
            QVERIFY(content->closeButton().isVisible());
            QVERIFY(content->closeButton().geometry().top() > scroll.geometry().bottom());
            // The window shrank with the scroll area: no room above Close or below it beyond the padding.
            QCOMPARE(sheet.height(), content->sizeHint().height());
            QCOMPARE(content->height(), content->sizeHint().height());
            testing::saveScreenshot(sheet, QStringLiteral("how-it-works-%1-%2").arg(language, dark ? "dark" : "light"));
            sheet.finish();
        }
    }
}

void JourneyStripTest::longContentScrollsAboveClose()
{
    // Large text: the content is taller than the scroll area's most.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPixelSize(26);
    QApplication::setFont(large);
    OpenHowItWorks shown;
    QVERIFY(shown.open(900));
    StudioSheet& sheet = *shown.sheet;
    HowItWorksSheet* content = shown.content;
    SheetScrollView& scroll = content->scrollView();
    QVERIFY(scroll.contentHeight() > HowItWorksSheet::maxScrollHeight);
    QCOMPARE(scroll.height(), HowItWorksSheet::maxScrollHeight);
    QVERIFY(scroll.verticalScrollBar()->isVisible());
    QVERIFY(content->closeButton().isVisible());
    QVERIFY(content->closeButton().geometry().top() > scroll.geometry().bottom());
    QVERIFY(content->closeButton().geometry().bottom() < content->height());
    testing::saveScreenshot(sheet, "how-it-works-large-text");
    // The end of the content can be scrolled to: the privacy note is there in full.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    settleStrip();
    testing::saveScreenshot(sheet, "how-it-works-large-text-scrolled");
    sheet.finish();
    QApplication::setFont(normal);
}

void JourneyStripTest::closeAndEscapeEndTheSheet()
{
    QWidget window;
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const bool escape : {false, true}) {
        StudioSheet sheet(window, true);
        auto* content = new HowItWorksSheet;
        sheet.setContent(content);
        QSignalSpy finished(&sheet, &QDialog::finished);
        QSignalSpy dismissed(content, &HowItWorksSheet::dismissed);
        sheet.open();
        QTRY_VERIFY(sheet.isVisible());
        if (escape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            content->closeButton().click();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(dismissed.count(), escape ? 0 : 1);
    }
}

RIRAZOVAR_QT_TEST(JourneyStripTest)

}  // namespace rirazovar

#include "journey_strip_test.moc"
