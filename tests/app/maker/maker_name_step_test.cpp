#include "app/maker/maker_name_step.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::MakerPageFixture;
using testing::PageHost;

class MakerNameStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void theFieldHasTheFocusAndKeepsWhatIsTyped();
    void anotherSubjectsNameComesIn();
};

void MakerNameStepTest::theFieldHasTheFocusAndKeepsWhatIsTyped()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person("<b>Anna</b> & Bo"));
    PageHost host;
    MakerNameStep& page = host.hold(std::make_unique<MakerNameStep>(maker));
    QLineEdit& field = page.nameField();
    QCOMPARE(QApplication::focusWidget(), &field);
    QCOMPARE(field.placeholderText(), QString("<b>Anna</b> & Bo"));
    QCOMPARE(field.text(), QString("<b>Anna</b> & Bo"));
    QCOMPARE(field.accessibleName(), QString("Their name"));
    QVERIFY(field.maximumWidth() <= 360);

    field.selectAll();
    QTest::keyClicks(&field, "  Oma Wil ");
    QCOMPARE(maker.choices().name, std::string("  Oma Wil "));
    QCOMPARE(maker.posterName(), std::string("Oma Wil"));
    host.shoot("maker-name");

    // Emptied: the poster falls back to the subject's name, Next refuses.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(maker.choices().name, std::string());
    QCOMPARE(maker.posterName(), std::string("<b>Anna</b> & Bo"));
    maker.go(MakerStep::name);
    maker.next();
    QCOMPARE(maker.reason(), std::optional<QString>("Type their name first."));
    // Typing clears the refusal; Return goes on to the maker's Next.
    QTest::keyClicks(&field, "A");
    QCOMPARE(maker.reason(), std::nullopt);
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(host.keysHeard(), std::vector<int>{Qt::Key_Return});
    for (const QLabel* label : page.findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void MakerNameStepTest::anotherSubjectsNameComesIn()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerNameStep page(maker);
    maker.update(MakerPageFixture::person("Bo", "P-2"));
    QCOMPARE(page.nameField().text(), QString("Bo"));
    QCOMPARE(page.nameField().placeholderText(), QString("Bo"));
}

RIRAZOVAR_QT_TEST(MakerNameStepTest)

}  // namespace rirazovar

#include "maker_name_step_test.moc"
