#include <QMainWindow>
#include <QTest>
#include <QThreadPool>
#include <QScrollBar>
#include <cmath>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_bar.h"
#include "app/maker/maker_heading.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_preview_pane.h"
#include "app/maker/maker_step_content.h"
#include "app/maker/maker_step_list.h"
#include "app/maker/maker_view.h"
#include "app/maker/maker_wall.h"
#include "engine/core/subject.h"
#include "engine/print/catalog.h"
#include "tests/app/maker/fake_maker_studio.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

// The maker's window with the application's own preview work on the sample this build painted, in the
// default window size and the narrowest.
class MakerViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thePageColumnAndThePreviewShareTheWidth();
    void everyPageShowsItsHeadingAndThePreview();

private:
    // Waits until the preview of the maker's choices is shown.
    void waitForPreview(MakerModel& maker);

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<MakerModel> maker_;
    testing::FakeMakerStudio studio_;
    std::unique_ptr<QMainWindow> window_;
};

void MakerViewTest::init()
{
    home_.emplace();
    setStudioPref("studio.paperSystem", "iso");
    Catalog::setRaw(std::nullopt);
    Appearance::shared().setOverride(false);
    installStudioPalette();
    maker_ = std::make_unique<MakerModel>(
        ChosenSubject{Subject(Subject::Person{"P-1"}), "Wrenna", 380, std::nullopt});
    maker_->setPhotosLibrary([] { return std::filesystem::path("/nonexistent/Photos Library.photoslibrary"); });
    studio_ = testing::FakeMakerStudio();
    studio_.setMaker(maker_.get());
    window_ = std::make_unique<QMainWindow>();
    window_->setCentralWidget(new MakerView(studio_, *maker_));
    window_->resize(1180, 760);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void MakerViewTest::cleanup()
{
    window_.reset();
    testing::waitForPool();
    QCoreApplication::processEvents();
    maker_.reset();
    home_.reset();
}

void MakerViewTest::waitForPreview(MakerModel& maker)
{
    const auto key = QString::fromStdString(maker.previewRequest().previewKey());
    QTRY_VERIFY_WITH_TIMEOUT(maker.previews().imageKey() == key || maker.previews().error(), 120000);
    QVERIFY2(!maker.previews().error(), qPrintable(maker.previews().error().value_or("")));
    QTRY_VERIFY(!maker.previews().rendering());
}

void MakerViewTest::thePageColumnAndThePreviewShareTheWidth()
{
    auto& view = *static_cast<MakerView*>(window_->centralWidget());
    for (const int width : {1180, 960, 600}) {
        window_->resize(width, 760);
        QTest::qWait(20);
        const int reader = view.width() - MakerStepList::columnWidth - 1;
        const int pane = static_cast<int>(std::lround(MakerView::paneWidth(reader)));
        const QString label = QStringLiteral("window %1").arg(width);
        QVERIFY2(view.pane().width() == pane || (pane == 0 && !view.pane().isVisible()), qPrintable(label));
        QVERIFY2(view.pageScroller().width() == reader - pane, qPrintable(label));
        QCOMPARE(view.stepList().width(), MakerStepList::columnWidth);
    }
    // At the narrowest window the page column keeps 420 points and the preview 343.
    window_->resize(960, 760);
    QTest::qWait(20);
    QCOMPARE(view.pageScroller().width(), 420);
    QCOMPARE(view.pane().width(), 343);
}

void MakerViewTest::everyPageShowsItsHeadingAndThePreview()
{
    auto& view = *static_cast<MakerView*>(window_->centralWidget());
    MakerModel& maker = *maker_;
    waitForPreview(maker);
    // The occasion page fits the default window: nothing scrolls (a wrapping page is only as tall as its
    // width needs).
    QCOMPARE(view.pageScroller().verticalScrollBar()->maximum(), 0);
    for (const MakerStep step : {MakerStep::occasion, MakerStep::name, MakerStep::size, MakerStep::look,
                                 MakerStep::lettering, MakerStep::caption}) {
        maker.go(step);
        QCOMPARE(view.heading().step(), step);
        QCOMPARE(view.bar().nextButton().text(), QString::fromStdString(step.nextLabel()));
        QCOMPARE(view.content().shownPage(), MakerStepContent::pageOf(step));
        QCOMPARE(view.stepList().current(), step);
        QCOMPARE(view.pane().wall() != nullptr, step == MakerStep::size);
        waitForPreview(maker);
        for (const int width : {1180, 960}) {
            window_->resize(width, 760);
            QTest::qWait(60);
            const QString name = QStringLiteral("maker-window-%1%2")
                                     .arg(QString::fromLatin1(step.caseName()),
                                          width == 1180 ? QString() : QStringLiteral("-960"));
            testing::saveScreenshot(*window_, name);
        }
        window_->resize(1180, 760);
    }
    QCOMPARE(maker.reached(), MakerStep::caption);
}

RIRAZOVAR_QT_TEST(MakerViewTest)

}  // namespace rirazovar

#include "maker_view_test.moc"
