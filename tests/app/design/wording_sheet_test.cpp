#include "app/design/wording_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/look/brand_marks.h"
#include "tests/app/design/design_controls_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::callTexts;
using testing::HeldProject;
using testing::SidebarProject;
using testing::waitUntilIdle;

namespace {

// A sheet over the project, counting how often it asked to close.
struct OpenSheet {
    explicit OpenSheet(StudioSession& session) : sheet(session, [this] { ++dismissed; }) {}
    void typeOccasion(const QString& text)
    {
        sheet.occasionField()->clear();
        QTest::keyClicks(sheet.occasionField(), text);
    }
    void chooseShape(int index)
    {
        sheet.shapePicker()->setCurrentIndex(index);
        emit sheet.shapePicker()->activated(index);
    }

    int dismissed = 0;
    WordingSheet sheet;
};

bool shown(const QWidget* widget) { return !widget->isHidden(); }

}  // namespace

class WordingSheetTest : public QObject {
    Q_OBJECT

private slots:
    void cleansTheTypedOccasion()
    {
        const std::pair<const char*, const char*> cases[] = {
            {" ho  me ", "HOME"}, {"abcdefgh", "ABCDE"}, {"123456", "12345"}, {"\t4 0\n", "40"},
            {"ééééé!", "ÉÉÉÉÉ"}, {"", ""},
        };
        for (const auto& [typed, cleaned] : cases)
            QVERIFY2(WordingSheet::cleanedOccasion(QString::fromUtf8(typed)) == QString::fromUtf8(cleaned), typed);

        SidebarProject project;
        OpenSheet open(*project.session);
        open.typeOccasion(QStringLiteral(" ja  hoi "));
        QCOMPARE(open.sheet.occasion(), QStringLiteral("JAHOI"));
        QCOMPARE(open.sheet.occasionField()->text(), QStringLiteral("JAHOI"));
        open.typeOccasion(QStringLiteral("123456"));
        QCOMPARE(open.sheet.occasion(), QStringLiteral("12345"));
        QVERIFY(!open.sheet.occasionValid());
        QVERIFY(!open.sheet.saveButton()->isEnabled());
        QVERIFY(!shown(open.sheet.newLayoutNotice()));
        QVERIFY(open.sheet.mark()->shape() == std::nullopt);
        QCOMPARE(open.sheet.mark()->textFit(200).text, QStringLiteral("?"));
    }

    void fillsFromThePosterAndSavesAllFour()
    {
        SidebarProject project;
        project.setLayout({{"title", JSON("Anna")}, {"caption", JSON("Summer")}, {"years", JSON("Since 1986")}});
        OpenSheet open(*project.session);
        QCOMPARE(open.sheet.nameField()->text(), QStringLiteral("Anna"));
        QCOMPARE(open.sheet.captionField()->text(), QStringLiteral("Summer"));
        QCOMPARE(open.sheet.footerField()->text(), QStringLiteral("Since 1986"));
        const QString occasion = open.sheet.occasion();
        QVERIFY(!occasion.isEmpty());
        QVERIFY(!open.sheet.occasionChanged());
        QVERIFY(!shown(open.sheet.newLayoutNotice()));
        QCOMPARE(open.sheet.nameField()->placeholderText(), QStringLiteral("For example: Anna, Grandma or the Millers"));

        // Only the name, the caption and the small line changed: no notice; all four are sent.
        open.sheet.nameField()->setText(QStringLiteral("  \t "));
        open.sheet.captionField()->setText(QStringLiteral(" Winter "));
        QVERIFY(!shown(open.sheet.newLayoutNotice()));
        QTest::keyClick(open.sheet.captionField(), Qt::Key_Return);
        QCOMPARE(open.dismissed, 1);
        QVERIFY(waitUntilIdle(*project.session));
        const std::string expected = "settings " + JSON::object({{"display_name", JSON("")},
                                                                 {"occasion", JSON(occasion.toStdString())},
                                                                 {"caption", JSON("Winter")},
                                                                 {"footer", JSON("Since 1986")}})
                                                       .pythonCanonicalText();
        QCOMPARE(callTexts(project.engine), std::vector<std::string>{expected});
        testing::settle();

        // Cancelled edits are not kept: a new sheet starts from the poster.
        OpenSheet again(*project.session);
        again.sheet.nameField()->setText(QStringLiteral("Bob"));
        again.sheet.cancelButton()->click();
        QCOMPARE(again.dismissed, 1);
        OpenSheet third(*project.session);
        QCOMPARE(third.sheet.nameField()->text(), QStringLiteral("Anna"));
        QCOMPARE(project.engine.calls().size(), std::size_t(1));
    }

    void choosesShapesAndNumbers()
    {
        SidebarProject project;
        project.setLayout({{"occasion", JSON("30")}});
        OpenSheet open(*project.session);
        QCOMPARE(open.sheet.shapeSelection(), QStringLiteral("text"));
        QCOMPARE(open.sheet.shapePicker()->count(), 4);
        QCOMPARE(open.sheet.shapePicker()->itemText(0), QStringLiteral("Number or word"));
        QCOMPARE(open.sheet.shapePicker()->itemText(2), QStringLiteral("Heart"));
        // "Number or word" while the occasion is a number changes nothing.
        open.chooseShape(0);
        QCOMPARE(open.sheet.occasion(), QStringLiteral("30"));
        QVERIFY(!open.sheet.occasionChanged());

        open.chooseShape(2);
        const auto heart = Shapes::all()[1];
        QCOMPARE(open.sheet.occasion(), QString::fromUtf8(heart.symbol.data(), static_cast<qsizetype>(heart.symbol.size())));
        QCOMPARE(open.sheet.shapeSelection(), QStringLiteral("heart"));
        QVERIFY(open.sheet.occasionField()->isHidden());
        QVERIFY(open.sheet.mark()->shape().has_value());
        QVERIFY(shown(open.sheet.newLayoutNotice()));

        open.chooseShape(0);
        QCOMPARE(open.sheet.occasion(), QStringLiteral("40"));
        QVERIFY(!open.sheet.occasionField()->isHidden());
        // Back to the poster's occasion: the notice goes.
        open.typeOccasion(QStringLiteral("30"));
        QVERIFY(!shown(open.sheet.newLayoutNotice()));
        QVERIFY(open.sheet.saveButton()->isEnabled());
    }

    void warnsOfANewLayoutAndOfLandscape()
    {
        struct Case {
            const char* name;
            bool portrait;
            bool fromShape;
            bool landscape;
        };
        const Case cases[] = {
            {"portrait shape to number", true, true, true},
            {"landscape shape to number", false, true, false},
            {"portrait number to number", true, false, false},
        };
        const auto heart = Shapes::all()[1];
        const std::string symbol(heart.symbol);
        for (const Case& c : cases) {
            SidebarProject project;
            JSON settings = project.session->settings();
            settings.set("orientation", JSON(c.portrait ? "portrait" : "landscape"));
            project.project.writeSettings(settings);
            project.setLayout({{"occasion", JSON(c.fromShape ? symbol : std::string("30"))}});
            OpenSheet open(*project.session);
            if (c.fromShape)
                open.chooseShape(0);
            else
                open.typeOccasion(QStringLiteral("50"));
            QVERIFY2(shown(open.sheet.newLayoutNotice()), c.name);
            QVERIFY2(shown(open.sheet.landscapeNotice()) == c.landscape, c.name);
            if (c.landscape) {
                open.sheet.nameField()->setText(QStringLiteral("Anna"));
                open.sheet.show();
                testing::saveScreenshot(open.sheet, "wording-sheet-notices");
            }
        }
    }

    void opensWhenThePosterTextsFail()
    {
        SidebarProject project;
        project.setLayout({{"occasion", JSON("123456")}, {"title", JSON("Anna")}});
        OpenSheet open(*project.session);
        QCOMPARE(open.sheet.currentText().pythonCanonicalText(), std::string("{}"));
        QCOMPARE(open.sheet.nameField()->text(), QString());
        QCOMPARE(open.sheet.occasion(), QStringLiteral("40"));
        QVERIFY(open.sheet.occasionChanged());
        QVERIFY(shown(open.sheet.newLayoutNotice()));
    }

    void closesAtOnceAndLeavesARefusalToTheSession()
    {
        HeldProject project;
        OpenSheet open(*project.session);
        project.makeBusy();
        QVERIFY(!open.sheet.saveButton()->isEnabled());
        open.sheet.save();
        QCOMPARE(open.dismissed, 0);
        project.finish();
        QVERIFY(open.sheet.saveButton()->isEnabled());

        // The print worker runs: the sheet closes, the session tells why nothing changed.
        project.session->setPrintJob(JSON::object({{"status", JSON("rendering")}}));
        open.sheet.saveButton()->click();
        QCOMPARE(open.dismissed, 1);
        QVERIFY(project.session->notice().has_value());
        QCOMPARE(project.session->notice()->text, QStringLiteral("Pause the print worker to edit the mosaic."));
        QCOMPARE(project.engine.calls().size(), std::size_t(1));
        project.session->setPrintJob(std::nullopt);
    }
};

RIRAZOVAR_QT_TEST(WordingSheetTest)

}  // namespace rirazovar

#include "wording_sheet_test.moc"
