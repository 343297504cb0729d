#include "app/maker/maker_model.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/base/studio_prefs.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::HeldMakerJobs;

ChosenSubject person(std::string name = "Anna")
{
    return {Subject(Subject::Person{"P-1"}), std::move(name), 120, std::nullopt};
}

ChosenSubject album(std::optional<std::string> lastYear)
{
    return {Subject(Subject::Album{"A-1", "Summer"}), "Summer", 300, std::move(lastYear)};
}

// What the maker asked of the application model, in order.
class Requests {
public:
    explicit Requests(MakerModel& model)
        : chooser_(&model, &MakerModel::subjectChooserRequested),
          gathering_(&model, &MakerModel::gatheringRequested),
          finish_(&model, &MakerModel::finishRequested)
    {
    }
    [[nodiscard]] int chooser() const { return static_cast<int>(chooser_.count()); }
    [[nodiscard]] int gathering() const { return static_cast<int>(gathering_.count()); }
    [[nodiscard]] int finish() const { return static_cast<int>(finish_.count()); }

private:
    QSignalSpy chooser_;
    QSignalSpy gathering_;
    QSignalSpy finish_;
};

const char* const yearRefusal = "A mosaic needs at least 20 photos; 2019 has 12. Use photos from every year, or another year.";

}  // namespace

class MakerModelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithTheKindTheSubjectSuggests();
    void aBlankNameIsRefusedUntilOneCharacterIsTyped();
    void anUntypedOwnWordIsRefused();
    void aYearWithTooFewPhotosIsRefused();
    void skippingAheadStopsAtTheFirstRefusal();
    void movesAskTheApplicationModelToGather();
    void backFromTheOccasionShowsTheSubjectChooser();
    void nextOnTheCaptionStepHandsOverToTheBuild();
    void goShowsAStepWithoutChecks();
    void anotherSubjectKeepsTheChoicesButTheName();
    void anEqualSubjectChangesNothing();
    void everyRealChangeReportsTheOldChoices();
    void thePreviewRequestOfTheChoices();
    void designIdeasAppliedAndRecognised();
    void aDroppedGatheringSendsThePreviewsBackToTheSample();

private:
    [[nodiscard]] std::unique_ptr<MakerModel> maker(ChosenSubject subject = person());

    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<HeldMakerJobs> held_;
};

void MakerModelTest::init()
{
    home_ = std::make_unique<testing::TemporaryHome>();
    setStudioPref("studio.paperSystem", "iso");
    held_ = std::make_unique<HeldMakerJobs>();
    held_->release(1000000);  // renders end at once here
}

void MakerModelTest::cleanup()
{
    held_.reset();
    home_.reset();
}

std::unique_ptr<MakerModel> MakerModelTest::maker(ChosenSubject subject)
{
    return std::make_unique<MakerModel>(std::move(subject), held_->jobs());
}

void MakerModelTest::startsWithTheKindTheSubjectSuggests()
{
    const std::string year = std::to_string(currentCalendarYear());
    const struct {
        const char* label;
        ChosenSubject subject;
        MakerKind kind;
        std::string occasion;
    } cases[] = {
        {"one person", person(), MakerKind::birthday, "30"},
        {"two people", {Subject(Subject::People{{"P-1", "P-2"}, false}), "Ria & Bo", 80, std::nullopt},
         MakerKind::anniversary, "25"},
        {"three people", {Subject(Subject::People{{"P-1", "P-2", "P-3"}, true}), "Us", 80, std::nullopt},
         MakerKind::birthday, "30"},
        {"an album of 2021", album("2021"), MakerKind::year, "2021"},
        {"an album of no readable year", album("21"), MakerKind::year, year},
        {"a trip", {Subject(Subject::Event{"E-1", "trip", "Rome", std::nullopt, std::nullopt}), "Rome", 50, "2018"},
         MakerKind::year, "2018"},
        {"a search", {Subject(Subject::Search{"dogs", "Dogs", {"a", "b"}}), "Dogs", 40, std::nullopt},
         MakerKind::year, year},
    };
    for (const auto& c : cases) {
        const auto model = maker(c.subject);
        QVERIFY2(model->choices().kind == c.kind, c.label);
        QVERIFY2(model->choices().occasion == c.occasion, c.label);
        QVERIFY2(model->choices().name == c.subject.name, c.label);
        QVERIFY2(model->step() == MakerStep::occasion && model->reached() == MakerStep::occasion, c.label);
        QVERIFY2(!model->reason() && !model->yearCount() && !model->countingYear(), c.label);
        QVERIFY2(model->previews().sample(), c.label);
    }
    // The first preview is asked for at once and drawn once the sample is there.
    const auto model = maker();
    QTRY_VERIFY(!model->previews().image().isNull());
    QCOMPARE(held_->renders().back().request, model->previewRequest());
}

void MakerModelTest::aBlankNameIsRefusedUntilOneCharacterIsTyped()
{
    const auto model = maker();
    Requests asked(*model);
    model->go(MakerStep::name);
    model->changeChoices([](MakerChoices& choices) { choices.name = " \t "; });
    QCOMPARE(model->posterName(), std::string("Anna"));  // the poster falls back to the subject's name …
    model->next();                                        // … but the name step wants one typed
    QCOMPARE(model->reason(), std::optional<QString>("Type their name first."));
    QVERIFY(model->step() == MakerStep::name);
    QCOMPARE(asked.gathering(), 0);
    model->changeChoices([](MakerChoices& choices) { choices.name = "R"; });
    QVERIFY(!model->reason());
    model->next();
    QVERIFY(model->step() == MakerStep::size);
    QCOMPARE(asked.gathering(), 1);
}

void MakerModelTest::anUntypedOwnWordIsRefused()
{
    const auto model = maker();
    model->changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::other); });
    model->next();
    QCOMPARE(model->reason(), std::optional<QString>("Type up to five letters, or a number of up to four digits."));
    QVERIFY(model->step() == MakerStep::occasion);
    QCOMPARE(model->previewRequest().occasion, std::string("LOVE"));
}

void MakerModelTest::aYearWithTooFewPhotosIsRefused()
{
    const struct {
        const char* label;
        std::optional<YearFilter::Count> count;
        bool onlyThatYear;
        std::optional<QString> reason;
    } cases[] = {
        {"12 usable photos", YearFilter::Count{2019, 12, 30}, true, QString(yearRefusal)},
        {"12, every year", YearFilter::Count{2019, 12, 30}, false, std::nullopt},
        {"20 usable photos", YearFilter::Count{2019, 20, 30}, true, std::nullopt},
        {"no count yet", std::nullopt, true, std::nullopt},
        {"a count of another year", YearFilter::Count{2018, 3, 3}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto model = maker(album("2019"));
        model->changeChoices([&](MakerChoices& choices) { choices.onlyThatYear = c.onlyThatYear; });
        model->setYearCount(c.count);
        model->next();
        QVERIFY2(model->reason() == c.reason, c.label);
        QVERIFY2(model->step() == (c.reason ? MakerStep::occasion : MakerStep::name), c.label);
    }
    // Switching "only that year" off clears the refusal at once, and Next passes.
    const auto model = maker(album("2019"));
    model->setYearCount(YearFilter::Count{2019, 12, 30});
    model->next();
    QCOMPARE(model->reason(), std::optional<QString>(yearRefusal));
    model->changeChoices([](MakerChoices& choices) { choices.onlyThatYear = false; });
    QVERIFY(!model->reason());
    model->next();
    QVERIFY(model->step() == MakerStep::name);
    QCOMPARE(MakerModel::yearMessage(2019, 12), std::string(yearRefusal));
}

void MakerModelTest::skippingAheadStopsAtTheFirstRefusal()
{
    const auto model = maker();
    Requests asked(*model);
    model->changeChoices([](MakerChoices& choices) { choices.occasion = "3a"; });
    model->move(MakerStep::look);
    QVERIFY(model->step() == MakerStep::occasion);
    QVERIFY(model->reached() == MakerStep::occasion);
    QCOMPARE(model->reason(), std::optional<QString>("Type the number first."));
    QCOMPARE(asked.gathering(), 0);

    // Past a good occasion, a blank name stops the move on the name step.
    model->changeChoices([](MakerChoices& choices) {
        choices.occasion = "40";
        choices.name = "";
    });
    model->move(MakerStep::look);
    QVERIFY(model->step() == MakerStep::name);
    QVERIFY(model->reached() == MakerStep::name);
    QCOMPARE(model->reason(), std::optional<QString>("Type their name first."));
    QCOMPARE(asked.gathering(), 0);
}

void MakerModelTest::movesAskTheApplicationModelToGather()
{
    const auto model = maker();
    Requests asked(*model);
    QTRY_VERIFY(!model->previews().image().isNull());
    const auto renders = held_->renderCount();
    model->changeChoices([](MakerChoices& choices) { choices.paper = "A2"; });
    QTRY_COMPARE(held_->renderCount(), renders + 1);

    model->move(MakerStep::look);
    QVERIFY(model->step() == MakerStep::look);
    QVERIFY(model->reached() == MakerStep::look);
    QCOMPARE(asked.gathering(), 1);
    model->back();
    QVERIFY(model->step() == MakerStep::size);
    QVERIFY(model->reached() == MakerStep::look);
    QCOMPARE(asked.gathering(), 2);
    model->move(MakerStep::name);  // backwards never refuses
    QVERIFY(model->step() == MakerStep::name);
    QCOMPARE(asked.gathering(), 3);
    QCOMPARE(asked.chooser(), 0);
    QCOMPARE(asked.finish(), 0);
}

void MakerModelTest::backFromTheOccasionShowsTheSubjectChooser()
{
    const auto model = maker();
    Requests asked(*model);
    model->changeChoices([](MakerChoices& choices) { choices.footer = "1985"; });
    const MakerChoices choices = model->choices();
    model->back();
    QCOMPARE(asked.chooser(), 1);
    model->go(MakerStep::size);
    model->move(MakerStep::photos);
    QCOMPARE(asked.chooser(), 2);
    QVERIFY(model->step() == MakerStep::size);
    QVERIFY(model->reached() == MakerStep::size);
    QVERIFY(model->choices() == choices);
    QCOMPARE(asked.gathering(), 0);
}

void MakerModelTest::nextOnTheCaptionStepHandsOverToTheBuild()
{
    const auto model = maker();
    Requests asked(*model);
    model->go(MakerStep::caption);
    model->next();
    QCOMPARE(asked.finish(), 1);
    QVERIFY(model->step() == MakerStep::caption);
    QCOMPARE(asked.gathering(), 0);
}

void MakerModelTest::goShowsAStepWithoutChecks()
{
    const auto model = maker();
    Requests asked(*model);
    model->changeChoices([](MakerChoices& choices) { choices.occasion = "3a"; });
    model->next();
    const auto reason = model->reason();
    QVERIFY(reason);
    model->go(MakerStep::photos);
    QVERIFY(model->step() == MakerStep::occasion);
    model->go(MakerStep::caption);
    QVERIFY(model->step() == MakerStep::caption && model->reached() == MakerStep::caption);
    model->go(MakerStep::name);
    QVERIFY(model->step() == MakerStep::name && model->reached() == MakerStep::caption);
    QCOMPARE(model->reason(), reason);
    QCOMPARE(asked.gathering() + asked.chooser() + asked.finish(), 0);
}

void MakerModelTest::anotherSubjectKeepsTheChoicesButTheName()
{
    const auto model = maker();
    model->changeChoices([](MakerChoices& choices) {
        choices.setKind(MakerKind::mother);
        choices.name = "Mum";
        choices.caption = "Typed for Anna";
        choices.paper = "A2";
    });
    model->setYearCount(YearFilter::Count{2019, 40, 40});
    model->go(MakerStep::lettering);
    QTRY_VERIFY(model->previews().project());
    held_->holdInstall(true);

    model->update(person("Ria"));
    QCOMPARE(model->subject().name, std::string("Ria"));
    QCOMPARE(model->choices().name, std::string("Ria"));
    QVERIFY(!model->choices().caption);
    QCOMPARE(model->captionText(), std::string("For Ria, with love from all of us"));
    QVERIFY(model->choices().kind == MakerKind::mother);
    QCOMPARE(model->choices().paper, std::string("A2"));
    QVERIFY(!model->yearCount());
    QVERIFY(model->step() == MakerStep::lettering);
    QVERIFY2(!model->previews().project(), "the previews start again from the sample");
    held_->holdInstall(false);
    QTRY_VERIFY(model->previews().project());

    // A caption the user emptied stays empty.
    model->changeChoices([](MakerChoices& choices) { choices.caption = ""; });
    model->update(person("Bo"));
    QCOMPARE(model->choices().caption, std::optional<std::string>(""));
    QCOMPARE(model->captionText(), std::string());
}

void MakerModelTest::anEqualSubjectChangesNothing()
{
    const auto model = maker();
    QTRY_VERIFY(model->previews().project());
    QSignalSpy choices(model.get(), &MakerModel::choicesChanged);
    QSignalSpy subjects(model.get(), &MakerModel::subjectChanged);
    QSignalSpy projects(&model->previews(), &MakerPreviews::projectChanged);
    model->changeChoices([](MakerChoices& made) { made.name = "Typed"; });
    model->update(person());
    QCOMPARE(subjects.count(), 0);
    QCOMPARE(choices.count(), 1);  // only the typing
    QCOMPARE(projects.count(), 0);
    QCOMPARE(model->choices().name, std::string("Typed"));
}

void MakerModelTest::everyRealChangeReportsTheOldChoices()
{
    const auto model = maker();
    QSignalSpy changes(model.get(), &MakerModel::choicesChanged);
    const MakerChoices before = model->choices();
    model->changeChoices([](MakerChoices& choices) { choices.footer = "2024"; });
    QCOMPARE(changes.count(), 1);
    QVERIFY(changes.front().front().value<MakerChoices>() == before);
    model->setChoices(model->choices());
    model->changeChoices([](MakerChoices& choices) { choices.footer = "2024"; });
    QCOMPARE(changes.count(), 1);
}

void MakerModelTest::thePreviewRequestOfTheChoices()
{
    const auto model = maker();
    model->changeChoices([](MakerChoices& choices) {
        choices.name = " ";
        choices.footer = " \t1985 – 2025\t";
        choices.mosaicStyle = "open";
    });
    auto request = model->previewRequest();
    QCOMPARE(request.occasion, std::string("30"));
    QCOMPARE(request.mosaicStyle, std::string("open"));
    QCOMPARE(request.paper, std::string("50x70"));
    QVERIFY(!request.portrait);
    QCOMPARE(request.name, std::string("Anna"));
    QCOMPARE(request.caption, std::string("Celebrating 30 years of Anna"));
    QCOMPARE(request.footer, std::string("1985 – 2025"));
    QVERIFY(request.design == model->choices().design(std::nullopt));

    model->changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::christmas); });
    request = model->previewRequest();
    QCOMPARE(request.occasion, std::string("\U0001F384"));
    QVERIFY(request.portrait);
    QCOMPARE(request.caption, std::string("Merry Christmas, Anna"));
    QCOMPARE(model->captionSuggestions()[2], std::string("With love, this Christmas"));

    // The design takes the tone of the subject's photos once the previews found one.
    held_->setTone("#abcdef");
    model->changeChoices([](MakerChoices& choices) { choices.ground = "photos"; });
    model->previews().use("/projects/Anna");
    QTRY_COMPARE(model->previews().photoTone(), std::optional<std::string>("#abcdef"));
    QCOMPARE(model->previewRequest().design.background, std::optional<std::string>("#abcdef"));
}

void MakerModelTest::designIdeasAppliedAndRecognised()
{
    const auto model = maker();
    held_->setTone("#abcdef");
    model->previews().use("/projects/Anna");
    QTRY_VERIFY(model->previews().photoTone());

    const auto idea = [](std::string palette, std::optional<std::string> background, std::string ground) {
        PosterDesign made("landscape", std::move(palette), std::move(background), "festive", false, std::move(ground));
        made.captionStyle = "plain";
        made.textScale = 1.2;
        return made;
    };
    using Ground = std::pair<std::string, std::optional<std::string>>;
    const struct {
        const char* label;
        PosterDesign design;
        Ground ground;
    } cases[] = {
        {"a palette", idea("midnight", std::nullopt, "midnight"), {"midnight", std::nullopt}},
        {"a suggestion", idea("ivory", "#f2d7d5", "soft-pink"), {"soft-pink", std::nullopt}},
        {"the photos without a colour", idea("white", std::nullopt, "photos"), {"white", std::nullopt}},
        {"the photos' tone", idea("ivory", "#abcdef", "photos"), {"photos", std::nullopt}},
        {"another colour", idea("ivory", "#123456", "photos"), {"own", "#123456"}},
    };
    for (const auto& c : cases) {
        QVERIFY2(model->groundChoice(c.design) == c.ground, c.label);
        QSignalSpy changes(model.get(), &MakerModel::choicesChanged);
        const MakerChoices before = model->choices();
        model->apply(c.design);
        QVERIFY2(changes.count() == 1, c.label);
        const auto& after = model->choices();
        QVERIFY2(after.ground == c.ground.first && after.textStyle == "festive" && !after.shapeBehind &&
                     after.captionStyle == "plain" && after.textScale == 1.2,
                 c.label);
        QVERIFY2(after.ownColour == (c.ground.second ? c.ground.second : before.ownColour), c.label);
        QVERIFY2(after.kind == before.kind && after.occasion == before.occasion && after.name == before.name &&
                     after.paper == before.paper && after.caption == before.caption,
                 c.label);
        QVERIFY2(model->isChosen(c.design), c.label);
    }
    model->changeChoices([](MakerChoices& choices) { choices.textScale.reset(); });
    QVERIFY(!model->isChosen(cases[0].design));
}

void MakerModelTest::aDroppedGatheringSendsThePreviewsBackToTheSample()
{
    const auto model = maker();
    QTRY_VERIFY(model->previews().project());
    model->previews().use("/gathered/Anna 1");
    model->gatheringDropped("/gathered/Anna 2");
    QCOMPARE(model->previews().project(), std::optional<std::filesystem::path>("/gathered/Anna 1"));

    held_->holdInstall(true);
    model->gatheringDropped("/gathered/Anna 1");
    QVERIFY(model->previews().sample());
    QVERIFY(!model->previews().project());
    const auto renders = held_->renderCount();
    held_->holdInstall(false);
    QTRY_COMPARE(model->previews().project(), std::optional<std::filesystem::path>(HeldMakerJobs::sampleFolder));
    QTRY_VERIFY(held_->renderCount() > renders);
    QCOMPARE(held_->renders().back().project, HeldMakerJobs::sampleFolder);
    QCOMPARE(held_->renders().back().request, model->previewRequest());
    // Until the next gathering's folder comes.
    model->previews().use("/gathered/Anna 2");
    QVERIFY(!model->previews().sample());
}

RIRAZOVAR_QT_TEST(MakerModelTest)

}  // namespace rirazovar

#include "maker_model_test.moc"
