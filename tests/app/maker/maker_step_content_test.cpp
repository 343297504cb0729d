#include "app/maker/maker_step_content.h"

#include <QTest>

#include "app/maker/maker_caption_step.h"
#include "app/maker/maker_lettering_step.h"
#include "app/maker/maker_look_step.h"
#include "app/maker/maker_name_step.h"
#include "app/maker/maker_occasion_step.h"
#include "app/maker/maker_size_step.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::MakerPageFixture;

class MakerStepContentTest : public QObject {
    Q_OBJECT
private slots:
    void showsThePageOfTheStepAfresh();
};

void MakerStepContentTest::showsThePageOfTheStepAfresh()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerStepContent content(maker);
    QCOMPARE(content.shownPage(), MakerStepContent::Page::occasion);
    QVERIFY(qobject_cast<MakerOccasionStep*>(content.page()) != nullptr);

    using Page = MakerStepContent::Page;
    const struct {
        MakerStep step;
        Page page;
    } steps[] = {
        {MakerStep::name, Page::name},       {MakerStep::size, Page::size},
        {MakerStep::look, Page::look},       {MakerStep::lettering, Page::lettering},
        {MakerStep::caption, Page::caption}, {MakerStep::occasion, Page::occasion},
        {MakerStep::size, Page::size},
    };
    for (const auto& s : steps) {
        QPointer<QWidget> before = content.page();
        maker.go(s.step);
        QCOMPARE(content.shownPage(), s.page);
        QVERIFY(content.page() != nullptr && content.page() != before);
        QCOMPARE(content.page()->parentWidget(), &content);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(before.isNull());  // the page left is gone
    }
    QVERIFY(qobject_cast<MakerSizeStep*>(content.page()) != nullptr);
    maker.go(MakerStep::name);
    QVERIFY(qobject_cast<MakerNameStep*>(content.page()) != nullptr);
    QCOMPARE(MakerStepContent::pageOf(MakerStep::photos), Page::occasion);
    // Only the step's own page is there.
    QCOMPARE(content.findChildren<MakerNameStep*>().size(), 1);
    QCOMPARE(content.findChildren<MakerOccasionStep*>().size(), 0);
    maker.go(MakerStep::look);
    QVERIFY(qobject_cast<MakerLookStep*>(content.page()) != nullptr);
    maker.go(MakerStep::lettering);
    QVERIFY(qobject_cast<MakerLetteringStep*>(content.page()) != nullptr);
    maker.go(MakerStep::caption);
    QVERIFY(qobject_cast<MakerCaptionStep*>(content.page()) != nullptr);
}

RIRAZOVAR_QT_TEST(MakerStepContentTest)

}  // namespace rirazovar

#include "maker_step_content_test.moc"
