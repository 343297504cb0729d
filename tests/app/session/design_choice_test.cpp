#include "app/session/design_choice.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>
#include <thread>

#include "engine/core/engine_error.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using Designs = DesignChoice::Designs;

PosterDesign design(const std::string& palette, bool portrait = true, const std::string& style = "classic")
{
    return {portrait ? "portrait" : "landscape", palette, std::nullopt, style, true, palette};
}

// A layout that shows the design made by design(palette).
JSON layoutShowing(const std::string& palette)
{
    return JSON::object({{"orientation", "portrait"}, {"palette", palette}, {"text_style", "classic"}});
}

// Six designs: ivory, white, midnight, white again, ivory in modern lettering, midnight landscape.
Designs sixDesigns()
{
    return {design("ivory"), design("white"), design("midnight"), design("white"), design("ivory", true, "modern"),
            design("midnight", false)};
}

// A preview of one colour per index, so that a stored image tells which preview it came from.
DesignPreviews::Preview preview(std::int64_t index)
{
    const auto shade = static_cast<std::uint8_t>(40 * index + 10);
    return {index, design("ivory"), PillowImage(8 + index, 6, std::array<std::uint8_t, 3>{shade, 0, 0}), 0.1};
}

// The engine in a test's hands: designs as given or a failure, previews handed to `ready` from several
// threads in the order given, with a wait for the test after the first of them, and a failure at the
// end.
struct FakePreviews {
    std::function<Designs()> designs = sixDesigns;
    std::vector<std::int64_t> order{4, 0, 2, 5, 1, 3};
    std::function<void()> failAtEnd;
    std::shared_ptr<QSemaphore> gate;  // held after the first preview when set
    DesignPreviews::Preview (*make)(std::int64_t) = preview;

    [[nodiscard]] DesignChoice::Previews previews() const
    {
        return {[*this](const JSON&, const JSON&, const JSON&) { return designs(); },
                [*this](const Designs&, const JSON&, const JSON&, const JSON&, std::int64_t longEdge,
                        const DesignPreviews::Ready& ready) {
                    if (longEdge != 720)
                        throw std::logic_error("previews asked at another long edge");
                    if (!order.empty()) {
                        ready(make(order.front()));
                        if (gate)
                            gate->acquire();
                    }
                    // The rest from threads of their own, two by two.
                    for (std::size_t at = 1; at < order.size(); at += 2) {
                        std::thread first([&] { ready(make(order[at])); });
                        std::thread second([&] {
                            if (at + 1 < order.size())
                                ready(make(order[at + 1]));
                        });
                        first.join();
                        second.join();
                    }
                    if (failAtEnd)
                        failAtEnd();
                }};
    }
};

// Starts the model's loading in the pool, as the session does; the task holds the model.
void startLoading(const std::shared_ptr<DesignChoice>& choice, const FakePreviews& fake, const JSON& layout)
{
    (void)QtConcurrent::run([choice, previews = fake.previews(), layout] {
        choice->load(previews, layout, JSON::object({}), JSON::object({}));
    });
}

// The red of each stored preview by index.
std::map<std::int64_t, int> storedShades(const DesignChoice& choice)
{
    std::map<std::int64_t, int> shades;
    for (const auto& [index, image] : choice.images())
        shades[index] = qRed(image.pixel(0, 0));
    return shades;
}

}  // namespace

class DesignChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void publishesTheDesignsThenEachPreviewAsItComes();
    void picksTheFirstDesignThePosterShows();
    void aFailureToMakeTheDesignsLeavesNothingElse();
    void aRenderingFailureKeepsWhatWasShown();
    void aPreviewQtCannotTakeIsDropped();
    void aLatePreviewStaysWithItsOwnModel();
    void movesTheSelectionAlongTheDesigns();
};

void DesignChoiceTest::publishesTheDesignsThenEachPreviewAsItComes()
{
    const auto choice = DesignChoice::make();
    QSignalSpy designs(choice.get(), &DesignChoice::designsChanged);
    QSignalSpy arrived(choice.get(), &DesignChoice::previewArrived);
    FakePreviews fake;
    fake.gate = std::make_shared<QSemaphore>();
    startLoading(choice, fake, layoutShowing("midnight"));

    // The designs, the one the poster shows and the selection come first; the first preview to be
    // drawn (index 4) is stored at once, before the others exist.
    QVERIFY(QTest::qWaitFor([&] { return choice->images().size() == 1; }));
    QCOMPARE(choice->designs(), sixDesigns());
    QCOMPARE(designs.count(), 1);
    QCOMPARE(choice->current(), std::optional<std::int64_t>(2));
    QCOMPARE(choice->selected(), std::int64_t{2});
    QCOMPARE(storedShades(*choice), (std::map<std::int64_t, int>{{4, 170}}));
    QVERIFY(!choice->failure());

    fake.gate->release();
    testing::settle();
    // Every preview under its own index, whatever the order they came in; one point per pixel.
    QCOMPARE(storedShades(*choice),
             (std::map<std::int64_t, int>{{0, 10}, {1, 50}, {2, 90}, {3, 130}, {4, 170}, {5, 210}}));
    QCOMPARE(choice->images().at(3).size(), QSize(11, 6));
    QCOMPARE(choice->images().at(3).devicePixelRatio(), 1.0);
    QCOMPARE(arrived.count(), 6);
    QCOMPARE(arrived.first().first().value<std::int64_t>(), std::int64_t{4});
    QVERIFY(!choice->failure());
}

void DesignChoiceTest::picksTheFirstDesignThePosterShows()
{
    struct Case {
        const char* name;
        JSON layout;
        std::optional<std::int64_t> current;
        std::int64_t selected;
    };
    const std::vector<Case> cases{
        {"no design matches", layoutShowing("sand"), std::nullopt, 0},
        {"two designs match: the first wins", layoutShowing("white"), 1, 1},
        {"the first design", layoutShowing("ivory"), 0, 0},
        {"the last design", JSON::object({{"palette", "midnight"}, {"text_style", "classic"}}), 5, 5},
        {"a layout that is no object", JSON("portrait"), std::nullopt, 0},
    };
    for (const Case& each : cases) {
        const auto choice = DesignChoice::make();
        // Selected elsewhere first, so that the load's own choice shows.
        choice->setSelected(3);
        FakePreviews fake;
        fake.order.clear();
        startLoading(choice, fake, each.layout);
        testing::settle();
        QVERIFY2(choice->current() == each.current, each.name);
        QVERIFY2(choice->selected() == each.selected, each.name);
    }
}

void DesignChoiceTest::aFailureToMakeTheDesignsLeavesNothingElse()
{
    struct Case {
        const char* name;
        std::function<Designs()> designs;
        QString failure;
    };
    const std::vector<Case> cases{
        {"the engine's error", [] () -> Designs { throw EngineError("The poster has no name."); },
         "The poster has no name."},
        {"another error", [] () -> Designs { throw std::runtime_error("bad_alloc-ish"); }, "bad_alloc-ish"},
        {"something that is no error", [] () -> Designs { throw 42; }, "Something went wrong."},
    };
    for (const Case& each : cases) {
        const auto choice = DesignChoice::make();
        QSignalSpy designs(choice.get(), &DesignChoice::designsChanged);
        FakePreviews fake;
        fake.designs = each.designs;
        startLoading(choice, fake, layoutShowing("ivory"));
        testing::settle();
        QVERIFY2(choice->failure() == each.failure, each.name);
        QVERIFY2(choice->designs().empty() && designs.isEmpty(), each.name);
        QVERIFY2(choice->images().empty() && !choice->current() && choice->selected() == 0, each.name);
        QVERIFY2(!choice->selectedDesign(), each.name);
    }
}

void DesignChoiceTest::aRenderingFailureKeepsWhatWasShown()
{
    const auto choice = DesignChoice::make();
    FakePreviews fake;
    fake.order = {3, 1};
    fake.failAtEnd = [] { throw EngineError("Photo p-07 is missing."); };
    startLoading(choice, fake, layoutShowing("white"));
    testing::settle();
    QCOMPARE(choice->failure(), std::optional<QString>("Photo p-07 is missing."));
    // The designs stay selectable and appliable, the previews that came stay shown.
    QCOMPARE(choice->designs(), sixDesigns());
    QCOMPARE(choice->current(), std::optional<std::int64_t>(1));
    QCOMPARE(choice->selected(), std::int64_t{1});
    QVERIFY(choice->selectedDesign() == design("white"));
    QCOMPARE(storedShades(*choice), (std::map<std::int64_t, int>{{1, 50}, {3, 130}}));
}

void DesignChoiceTest::aPreviewQtCannotTakeIsDropped()
{
    const auto choice = DesignChoice::make();
    FakePreviews fake;
    fake.order = {0, 1, 2};
    fake.make = [](std::int64_t index) {
        DesignPreviews::Preview made = preview(index);
        // Two bands: no Qt image has them.
        if (index == 1)
            made.image = PillowImage(2, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8});
        return made;
    };
    startLoading(choice, fake, layoutShowing("ivory"));
    testing::settle();
    QCOMPARE(storedShades(*choice), (std::map<std::int64_t, int>{{0, 10}, {2, 90}}));
    QVERIFY(!choice->failure());
}

void DesignChoiceTest::aLatePreviewStaysWithItsOwnModel()
{
    // The ideas open, close while the first model still draws, and open again.
    auto first = DesignChoice::make();
    FakePreviews slow;
    slow.gate = std::make_shared<QSemaphore>();
    startLoading(first, slow, layoutShowing("ivory"));
    QVERIFY(QTest::qWaitFor([&] { return first->images().size() == 1; }));
    const QPointer<DesignChoice> dropped(first.get());
    first.reset();

    const auto second = DesignChoice::make();
    FakePreviews quick;
    quick.order = {0};
    startLoading(second, quick, layoutShowing("white"));
    // (The first loading still waits: the pool is not idle.)
    QVERIFY(QTest::qWaitFor([&] { return second->images().size() == 1; }));
    QCOMPARE(storedShades(*second), (std::map<std::int64_t, int>{{0, 10}}));

    // The first model's last previews come now: they never reach the second, and the first goes once
    // its loading ends.
    QVERIFY(dropped);
    slow.gate->release();
    testing::settle();
    QCOMPARE(storedShades(*second), (std::map<std::int64_t, int>{{0, 10}}));
    QCOMPARE(second->current(), std::optional<std::int64_t>(1));
    QVERIFY(!dropped);
}

void DesignChoiceTest::movesTheSelectionAlongTheDesigns()
{
    struct Case {
        std::size_t designs;
        std::int64_t from;
        std::int64_t step;
        std::int64_t to;
    };
    const std::vector<Case> cases{
        {6, 0, -1, 0}, {6, 5, 1, 5}, {6, 1, -3, 0}, {6, 4, 3, 5}, {6, 2, 3, 5}, {6, 3, -3, 0},
        {6, 2, 1, 3}, {6, 3, -1, 2}, {7, 5, 3, 6}, {0, 0, 1, 0}, {0, 0, -3, 0},
    };
    for (const Case& each : cases) {
        const auto choice = DesignChoice::make();
        Designs designs = sixDesigns();
        designs.resize(each.designs, design("sand"));
        choice->setDesigns(designs);
        choice->setSelected(each.from);
        QSignalSpy changed(choice.get(), &DesignChoice::selectedChanged);
        choice->move(each.step);
        const QString name = QStringLiteral("%1 designs, %2 by %3").arg(each.designs).arg(each.from).arg(each.step);
        QVERIFY2(choice->selected() == each.to, qPrintable(name));
        QVERIFY2(changed.count() == (each.to == each.from ? 0 : 1), qPrintable(name));
    }
    // Outside the designs there is no selected design.
    const auto choice = DesignChoice::make();
    choice->setDesigns(sixDesigns());
    choice->setSelected(6);
    QVERIFY(!choice->selectedDesign());
    choice->setSelected(-1);
    QVERIFY(!choice->selectedDesign());
    choice->setSelected(5);
    QVERIFY(choice->selectedDesign() == design("midnight", false));
}

RIRAZOVAR_QT_TEST(DesignChoiceTest)

}  // namespace rirazovar

#include "design_choice_test.moc"
