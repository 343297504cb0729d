#include "app/storefront/print_it_yourself.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/app/ordering/paper_sheet.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

const QString professional = u"Professional printer: give the PDF (CMYK, 3 mm bleed, crop marks)."_s;
const QString copyShop = u"Copy shop or online service: give the 300 ppi image (PNG, exact size, no bleed)."_s;
const QString paper = u"Heavy matte paper looks best (200 g/m\u00B2 or more). The shop trims the bleed off at the crop marks."_s;
const QString another = u"Another size? Choose that paper in the app and prepare the print again."_s;
const QString fogra = u"The PDF follows the European FOGRA39 standard; a US shop may prefer the PNG."_s;

QString printAt(const QString& size) { return u"Print at 100%, without scaling, at "_s + size + u'.'; }

}  // namespace

class PrintItYourselfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanup()
    {
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(std::nullopt);
    }
    void givesTheFilesTheSizeAndThePaper();
    void onlyTheSizeFollowsTheOrientation();
    void showsTheHeadingOverTheLinesReadAsOne();
    void picturesTheInstructions();
};

void PrintItYourselfTest::givesTheFilesTheSizeAndThePaper()
{
    const struct {
        const char* paper;
        bool portrait;
        QStringList lines;
    } cases[] = {
        // An A size is named with its centimetres in the orientation's order.
        {"A2", true, {professional, copyShop, printAt(u"A2 (42 \u00D7 59 cm)"_s), paper, another}},
        {"A3", false, {professional, copyShop, printAt(u"A3 (42 \u00D7 30 cm)"_s), paper, another}},
        // A centimetre size is its own centimetre label: no parentheses.
        {"50x70", true, {professional, copyShop, printAt(u"50 \u00D7 70 cm"_s), paper, another}},
        {"70x100", false, {professional, copyShop, printAt(u"70 \u00D7 100 cm"_s), paper, another}},
        // An inch size with its centimetres, and the note on the PDF's colour standard.
        {"US24x36", true, {professional, copyShop, printAt(u"24 \u00D7 36 in (61 \u00D7 91 cm)"_s), paper, another, fogra}},
        {"US11x17", false, {professional, copyShop, printAt(u"11 \u00D7 17 in (28 \u00D7 43 cm)"_s), paper, another, fogra}},
        // A paper the engine has no size for is printed at its id.
        {"A1", true, {professional, copyShop, printAt(u"A1"_s), paper, another}},
    };
    for (const auto& c : cases)
        QCOMPARE(PrintItYourself::lines(c.paper, c.portrait), c.lines);

    installInterfaceLanguage("de");
    const QStringList german = PrintItYourself::lines("US18x24", true);
    QCOMPARE(german.size(), 6);
    QCOMPARE(german[2], u"Drucke mit 100\u00A0%, ohne Skalierung, in 18 \u00D7 24 in (46 \u00D7 61 cm)."_s);
}

void PrintItYourselfTest::onlyTheSizeFollowsTheOrientation()
{
    for (const char* paperID : {"A0", "A2", "A3", "50x70", "US24x36", "A1"}) {
        const QStringList upright = PrintItYourself::lines(paperID, true);
        const QStringList lying = PrintItYourself::lines(paperID, false);
        QCOMPARE(upright.size(), lying.size());
        for (qsizetype index = 0; index < upright.size(); ++index)
            if (index != 2)
                QCOMPARE(upright[index], lying[index]);
    }
    QVERIFY(PrintItYourself::lines("A2", true)[2] != PrintItYourself::lines("A2", false)[2]);
}

void PrintItYourselfTest::showsTheHeadingOverTheLinesReadAsOne()
{
    PrintItYourself block("US24x36", false);
    const auto labels = block.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 7);
    QCOMPARE(labels[0]->text(), u"Printing it yourself"_s);
    QCOMPARE(labels[0]->font().weight(), QFont::DemiBold);
    QCOMPARE(labels[0]->font().pointSizeF(), PlatformText::callout().pointSizeF());
    const QStringList lines = PrintItYourself::lines("US24x36", false);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QCOMPARE(labels[index + 1]->text(), lines[index]);
        QCOMPARE(labels[index + 1]->font(), PlatformText::callout());
        QCOMPARE(labels[index + 1]->palette().color(QPalette::WindowText),
                 StudioPalette::secondaryInk.resolved());
    }
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&block);
    QVERIFY(element);
    QCOMPARE(element->childCount(), 0);
    QCOMPARE(element->text(QAccessible::Name), u"Printing it yourself\n"_s + lines.join(u'\n'));
}

void PrintItYourselfTest::picturesTheInstructions()
{
    const testing::Look looks[] = {{"en", false}, {"de", false}, {"en", true}};
    for (const auto& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::PaperSheet sheet;
        // As wide as the studio's sidebar.
        sheet.add(new PrintItYourself("A2", true), 288);
        sheet.add(new PrintItYourself("US24x36", false), 288);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        testing::saveScreenshot(sheet, u"print-it-yourself-"_s + testing::lookName(look));
    }
}

RIRAZOVAR_QT_TEST(PrintItYourselfTest)

}  // namespace rirazovar

#include "print_it_yourself_test.moc"
