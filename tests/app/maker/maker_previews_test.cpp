#include "app/maker/maker_previews.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/base/app_folders.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::HeldMakerJobs;

MakerPreviewRequest named(std::string name, std::string occasion = "30")
{
    MakerPreviewRequest request;
    request.occasion = std::move(occasion);
    request.mosaicStyle = "filled";
    request.paper = "50x70";
    request.name = std::move(name);
    request.caption = "Celebrating 30 years";
    return request;
}

QString keyOf(const MakerPreviewRequest& request) { return QString::fromStdString(request.previewKey()); }

std::vector<std::string> namesOf(const std::vector<MakerPreviewJob>& renders)
{
    std::vector<std::string> names;
    for (const auto& render : renders)
        names.push_back(render.request.name);
    return names;
}

}  // namespace

class MakerPreviewsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysOfARequest();
    void aRequestReturnsAtOnceWhileItRenders();
    void aRequestBeforeAnyProjectWaitsForTheSample();
    void aCachedRequestShowsAtOnceAndClearsTheWaitingOne();
    void quickRequestsCollapseIntoTheNewest();
    void theFirstPictureShowsUntilTheNewestArrives();
    void aFailureKeepsThePicture();
    void layoutsAreKeptPerOccasionStylePaperAndOrientation();
    void theToneIsFoundOnlyForTheRealProject();
    void usingAFolderAlreadyInUseDoesNothing();
    void aNewProjectDropsTheOldJobsResult();
    void theCacheKeeps24RecentlyUsedPictures();
    void restartGoesBackToTheSample();
    void ideasWaitForTheFirstLayoutAndComeOncePerKey();
    void failedIdeasOnlyGoToTheLog();
    void aMissingSampleSaysSoAndTheRequestWaits();
    void aResultForAModelThatIsGoneIsDropped();
    void removesOnlyThePreviewOutput();
    void picturesBecomeQtImagesWithTheirPixels();

private:
    // Previews on the sample, installed at once, with nothing shown yet.
    std::unique_ptr<MakerPreviews> sampled();
    // Renders the request to the end and waits until its picture shows.
    void rendered(MakerPreviews& previews, const MakerPreviewRequest& request);

    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<HeldMakerJobs> held_;
};

void MakerPreviewsTest::init()
{
    home_ = std::make_unique<testing::TemporaryHome>();
    held_ = std::make_unique<HeldMakerJobs>();
}

void MakerPreviewsTest::cleanup()
{
    held_.reset();
    home_.reset();
}

std::unique_ptr<MakerPreviews> MakerPreviewsTest::sampled()
{
    auto previews = std::make_unique<MakerPreviews>(held_->jobs());
    previews->startSample();
    [&] { QTRY_VERIFY(previews->project() == HeldMakerJobs::sampleFolder); }();
    return previews;
}

void MakerPreviewsTest::rendered(MakerPreviews& previews, const MakerPreviewRequest& request)
{
    const auto before = held_->renderCount();
    previews.request(request);
    QTRY_COMPARE(held_->renderCount(), before + 1);
    held_->release();
    QTRY_COMPARE(previews.imageKey(), keyOf(request));
    QTRY_VERIFY(!previews.rendering());
}

void MakerPreviewsTest::keysOfARequest()
{
    auto request = named("Anna", "40");
    request.portrait = true;
    request.footer = "2024";
    QCOMPARE(request.layoutKey(), std::string("40|filled|50x70|true"));
    QCOMPARE(request.previewKey(), "40|filled|50x70|true|Anna|Celebrating 30 years|2024|" +
                                       request.design.json().pythonCanonicalText());
    QCOMPARE(request.ideasKey(3, "birthday"), std::string("3|40|filled|50x70|true|Anna|Celebrating 30 years|2024|birthday"));
    auto other = request;
    other.design.palette = "white";
    QVERIFY(other.previewKey() != request.previewKey());
    QCOMPARE(other.ideasKey(3, "birthday"), request.ideasKey(3, "birthday"));
}

void MakerPreviewsTest::aRequestReturnsAtOnceWhileItRenders()
{
    const auto previews = sampled();
    QElapsedTimer timer;
    timer.start();
    previews->request(named("Anna"));
    QVERIFY2(timer.elapsed() < 500, "the request waited for its render");
    QVERIFY(previews->rendering());
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    QVERIFY(previews->image().isNull());
    held_->release();
    QTRY_COMPARE(previews->imageKey(), keyOf(named("Anna")));
    QVERIFY(!previews->image().isNull());
    QVERIFY(!previews->rendering());
    QVERIFY(!previews->error());
}

void MakerPreviewsTest::aRequestBeforeAnyProjectWaitsForTheSample()
{
    held_->holdInstall(true);
    MakerPreviews previews(held_->jobs());
    QVERIFY(previews.sample());
    QVERIFY(!previews.project());
    previews.startSample();
    previews.request(named("Anna"));
    QTRY_COMPARE(held_->installs(), 1);
    QTest::qWait(50);
    QCOMPARE(held_->renderCount(), std::size_t{0});
    QVERIFY2(!previews.rendering(), "no job runs while the request waits for a project");

    held_->holdInstall(false);
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    QVERIFY(previews.rendering());
    QVERIFY(previews.sample());
    QCOMPARE(held_->renders().front().project, HeldMakerJobs::sampleFolder);
    QVERIFY2(!held_->renders().front().needTone, "the sample's photos have no tone of the subject's");
    held_->release();
    QTRY_COMPARE(previews.imageKey(), keyOf(named("Anna")));
}

void MakerPreviewsTest::aCachedRequestShowsAtOnceAndClearsTheWaitingOne()
{
    const auto previews = sampled();
    rendered(*previews, named("A"));
    rendered(*previews, named("B"));

    previews->request(named("C"));  // starts, held
    QTRY_COMPARE(held_->renderCount(), std::size_t{3});
    previews->request(named("D"));  // waits
    previews->request(named("A"));  // cached: shown at once, and D no longer waits
    QCOMPARE(previews->imageKey(), keyOf(named("A")));
    held_->release(2);
    QTRY_VERIFY(!previews->rendering());
    QTest::qWait(50);
    QCOMPARE(namesOf(held_->renders()), (std::vector<std::string>{"A", "B", "C"}));
    QCOMPARE(previews->imageKey(), keyOf(named("A")));  // C only entered the cache
    previews->request(named("C"));
    QCOMPARE(previews->imageKey(), keyOf(named("C")));
    QCOMPARE(held_->renderCount(), std::size_t{3});
}

void MakerPreviewsTest::quickRequestsCollapseIntoTheNewest()
{
    const auto previews = sampled();
    rendered(*previews, named("Z"));
    for (const char* name : {"A", "B", "C", "D"})
        previews->request(named(name));
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    held_->release();  // A ends: a picture is shown, so A's only enters the cache
    QTRY_COMPARE(held_->renderCount(), std::size_t{3});
    QCOMPARE(previews->imageKey(), keyOf(named("Z")));
    QVERIFY(previews->rendering());
    held_->release();
    QTRY_COMPARE(previews->imageKey(), keyOf(named("D")));
    QCOMPARE(namesOf(held_->renders()), (std::vector<std::string>{"Z", "A", "D"}));
    previews->request(named("A"));
    QCOMPARE(previews->imageKey(), keyOf(named("A")));
    QCOMPARE(held_->renderCount(), std::size_t{3});
}

void MakerPreviewsTest::theFirstPictureShowsUntilTheNewestArrives()
{
    const auto previews = sampled();
    for (const char* name : {"A", "B", "C", "D"})
        previews->request(named(name));
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    held_->release();
    QTRY_COMPARE(previews->imageKey(), keyOf(named("A")));  // nothing was shown yet
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    held_->release();
    QTRY_COMPARE(previews->imageKey(), keyOf(named("D")));
    QCOMPARE(previews->image().width(), 2);  // the second render's picture
}

void MakerPreviewsTest::aFailureKeepsThePicture()
{
    const auto previews = sampled();
    rendered(*previews, named("A"));
    QSignalSpy errors(previews.get(), &MakerPreviews::errorChanged);
    held_->failNext("Photo X is missing.");
    previews->request(named("B"));
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    held_->release();
    QTRY_COMPARE(previews->error(), std::optional<QString>("Photo X is missing."));
    QCOMPARE(previews->imageKey(), keyOf(named("A")));
    QTRY_VERIFY(!previews->rendering());
    rendered(*previews, named("C"));
    QVERIFY(!previews->error());
    QCOMPARE(errors.count(), 2);
}

void MakerPreviewsTest::layoutsAreKeptPerOccasionStylePaperAndOrientation()
{
    const auto previews = sampled();
    const auto first = named("Anna");
    rendered(*previews, first);
    QVERIFY(!held_->renders().back().layout);

    const auto kept = JSON::object({{"layout", first.layoutKey()}});
    auto renamed = first;
    renamed.name = "Ria";
    auto captioned = first;
    captioned.caption = "Other";
    auto footed = first;
    footed.footer = "2024";
    auto designed = first;
    designed.design.textStyle = "classic";
    for (const auto& request : {renamed, captioned, footed, designed}) {
        rendered(*previews, request);
        QVERIFY2(held_->renders().back().layout == kept, request.previewKey().c_str());
    }

    auto occasion = first;
    occasion.occasion = "41";
    auto open = first;
    open.mosaicStyle = "open";
    auto paper = first;
    paper.paper = "A2";
    auto portrait = first;
    portrait.portrait = true;
    for (const auto& request : {occasion, open, paper, portrait}) {
        rendered(*previews, request);
        QVERIFY2(!held_->renders().back().layout, request.previewKey().c_str());
    }
}

void MakerPreviewsTest::theToneIsFoundOnlyForTheRealProject()
{
    const auto previews = sampled();
    held_->setTone("#abcdef");
    rendered(*previews, named("A"));
    QVERIFY(!held_->renders().back().needTone);
    QVERIFY(!previews->photoTone());

    previews->use("/projects/Anna");
    QVERIFY(!previews->sample());
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    QVERIFY(held_->renders().back().needTone);
    QCOMPARE(held_->renders().back().project, std::filesystem::path("/projects/Anna"));
    held_->release();
    QTRY_COMPARE(previews->photoTone(), std::optional<std::string>("#abcdef"));
    rendered(*previews, named("B"));
    QVERIFY2(!held_->renders().back().needTone, "a tone is found once");
}

void MakerPreviewsTest::usingAFolderAlreadyInUseDoesNothing()
{
    const auto previews = sampled();
    rendered(*previews, named("A"));
    previews->use("/projects/Anna");
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    held_->release();
    QTRY_VERIFY(!previews->rendering());
    QSignalSpy projects(previews.get(), &MakerPreviews::projectChanged);
    previews->use("/projects/Anna");
    QTest::qWait(50);
    QCOMPARE(held_->renderCount(), std::size_t{2});
    QCOMPARE(projects.count(), 0);
    previews->request(named("A"));  // the cache of the project was kept
    QCOMPARE(held_->renderCount(), std::size_t{2});
}

void MakerPreviewsTest::aNewProjectDropsTheOldJobsResult()
{
    const auto previews = sampled();
    rendered(*previews, named("A"));
    previews->request(named("B"));  // held, on the sample
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    previews->use("/projects/Anna");
    held_->release();
    QTRY_COMPARE(held_->renderCount(), std::size_t{3});
    QCOMPARE(previews->imageKey(), keyOf(named("A")));  // B's picture was dropped
    QCOMPARE(held_->renders().back().request, named("B"));  // the newest request, again
    QCOMPARE(held_->renders().back().project, std::filesystem::path("/projects/Anna"));
    QVERIFY2(!held_->renders().back().layout, "the sample's layouts are gone");
    held_->release();
    QTRY_COMPARE(previews->imageKey(), keyOf(named("B")));
    QCOMPARE(previews->image().width(), 3);
}

void MakerPreviewsTest::theCacheKeeps24RecentlyUsedPictures()
{
    const auto previews = sampled();
    for (int index = 0; index < 24; ++index)
        rendered(*previews, named(std::to_string(index)));
    previews->request(named("0"));  // a hit is a use: "1" is now the least recently used
    QCOMPARE(previews->imageKey(), keyOf(named("0")));
    rendered(*previews, named("24"));
    const auto renders = held_->renderCount();
    previews->request(named("0"));
    previews->request(named("2"));
    QCOMPARE(held_->renderCount(), renders);
    QCOMPARE(previews->imageKey(), keyOf(named("2")));
    previews->request(named("1"));
    QTRY_COMPARE(held_->renderCount(), renders + 1);
    QCOMPARE(held_->renders().back().request.name, std::string("1"));
}

void MakerPreviewsTest::restartGoesBackToTheSample()
{
    const auto previews = sampled();
    held_->setTone("#abcdef");
    previews->use("/projects/Anna");
    rendered(*previews, named("A"));
    QVERIFY(previews->photoTone());

    held_->holdInstall(true);
    previews->restart();
    QVERIFY(!previews->project());
    QVERIFY(previews->sample());
    QVERIFY(!previews->photoTone());
    QVERIFY(!previews->error());
    previews->request(named("A"));  // the cache went with the project
    QTest::qWait(50);
    QCOMPARE(held_->renderCount(), std::size_t{1});
    held_->holdInstall(false);
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    QCOMPARE(held_->renders().back().project, HeldMakerJobs::sampleFolder);
}

void MakerPreviewsTest::ideasWaitForTheFirstLayoutAndComeOncePerKey()
{
    const auto previews = sampled();
    const auto request = named("Anna");
    previews->request(request);
    previews->wantIdeas(request, "birthday");
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    QTest::qWait(50);
    QVERIFY2(held_->ideas().empty(), "ideas wait for a layout");
    held_->release();
    QTRY_COMPARE(held_->ideas().size(), std::size_t{1});
    QCOMPARE(held_->ideas().front().layout, JSON::object({{"layout", request.layoutKey()}}));
    QVERIFY(held_->ideas().front().sample);
    QCOMPARE(held_->ideas().front().kind, std::string("birthday"));
    QTRY_COMPARE(previews->ideaImages().size(), std::size_t{2});
    QCOMPARE(previews->ideas().size(), std::size_t{2});
    QCOMPARE(previews->ideaImages().at(1).width(), 2);

    auto redesigned = request;
    redesigned.design.palette = "midnight";
    previews->wantIdeas(request, "birthday");
    previews->wantIdeas(redesigned, "birthday");  // the design is no part of the ideas
    QTest::qWait(50);
    QCOMPARE(held_->ideas().size(), std::size_t{1});

    // A new project: the same request has a new key, and new ideas once its layout exists.
    previews->use("/projects/Anna");
    QVERIFY(previews->ideas().empty());
    QVERIFY(previews->ideaImages().empty());
    QTRY_COMPARE(held_->renderCount(), std::size_t{2});
    held_->release();
    QTRY_COMPARE(held_->ideas().size(), std::size_t{2});
    QVERIFY(!held_->ideas().back().sample);
    QCOMPARE(held_->ideas().back().project, std::filesystem::path("/projects/Anna"));
    QTRY_COMPARE(previews->ideaImages().size(), std::size_t{2});
}

void MakerPreviewsTest::failedIdeasOnlyGoToTheLog()
{
    const auto previews = sampled();
    rendered(*previews, named("Anna"));
    held_->failIdeas("Font not found: Inter.ttf");
    QTest::ignoreMessage(QtWarningMsg, "Design ideas: Font not found: Inter.ttf");
    previews->wantIdeas(named("Anna"), "birthday");
    QTRY_COMPARE(held_->ideas().size(), std::size_t{1});
    held_->finish();
    QVERIFY(previews->ideas().empty());
    QVERIFY(!previews->error());
}

void MakerPreviewsTest::aMissingSampleSaysSoAndTheRequestWaits()
{
    // The real installation, from a contents folder without the sample.
    const QTemporaryDir contents;
    auto jobs = held_->jobs();
    jobs.installSample = [folder = std::filesystem::path(contents.path().toStdString())](
                             const std::filesystem::path& cache, const std::filesystem::path&) {
        return installSampleProject(cache, folder);
    };
    MakerPreviews previews(jobs);
    previews.startSample();
    previews.request(named("Anna"));
    QTRY_COMPARE(previews.error(), std::optional<QString>("The sample project is missing from the app."));
    QVERIFY(!previews.project());
    QCOMPARE(held_->renderCount(), std::size_t{0});

    previews.use("/projects/Anna");
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    QVERIFY(!previews.error());
    held_->release();
    QTRY_COMPARE(previews.imageKey(), keyOf(named("Anna")));
}

void MakerPreviewsTest::aResultForAModelThatIsGoneIsDropped()
{
    auto previews = sampled();
    previews->request(named("Anna"));
    previews->wantIdeas(named("Anna"), "birthday");
    QTRY_COMPARE(held_->renderCount(), std::size_t{1});
    previews.reset();
    held_->finish();  // the render ends and its result finds no model
    QCOMPARE(held_->renderCount(), std::size_t{1});
}

void MakerPreviewsTest::removesOnlyThePreviewOutput()
{
    const QTemporaryDir folder;
    const ProjectStore store(folder.path().toStdString());
    std::filesystem::create_directories(store.output() / "maker-preview");
    std::filesystem::create_directories(store.output() / "trial");
    MakerPreviews::removePreviewOutput(store);
    QVERIFY(!std::filesystem::exists(store.output() / "maker-preview"));
    QVERIFY(std::filesystem::exists(store.output() / "trial"));
    MakerPreviews::removePreviewOutput(store);  // nothing left to remove: no failure
    MakerPreviews::removePreviewOutput(ProjectStore("/nonexistent/project"));
}

void MakerPreviewsTest::picturesBecomeQtImagesWithTheirPixels()
{
    // Three pixels wide, so that a row is 9 bytes: no row padding of Qt's own.
    const PillowImage rgb(3, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    const QImage image = qImage(rgb);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(image.pixel(2, 0), qRgb(7, 8, 9));
    QCOMPARE(image.pixel(1, 1), qRgb(13, 14, 15));
    QCOMPARE(image.constBits(), rgb.pixels().data());  // the pixels are shared, not copied

    const QImage grey = qImage(PillowImage(2, 1, 1, {0, 200}));
    QCOMPARE(grey.pixel(1, 0), qRgb(200, 200, 200));
    QCOMPARE(qImage(PillowImage(2, 1, 4, {1, 2, 3, 255, 4, 5, 6, 0})).pixel(0, 0), qRgba(1, 2, 3, 255));
    QVERIFY(qImage(PillowImage(1, 1, 2, {1, 2})).isNull());
}

RIRAZOVAR_QT_TEST(MakerPreviewsTest)

}  // namespace rirazovar

#include "maker_previews_test.moc"
