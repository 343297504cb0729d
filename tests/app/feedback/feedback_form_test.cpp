#include "app/feedback/feedback_form.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_command.h"
#include "app/feedback/feedback_screen.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "tests/app/feedback/feedback_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;
using Key = FeedbackContext::Key;

// The form of a popover or a panel.
FeedbackForm* formIn(const QWidget* host) { return host != nullptr ? host->findChild<FeedbackForm*>() : nullptr; }

// Whether the chips stand in one row (all at one height) or two by two, bug and idea above.
QString chipRows(const FeedbackForm& form)
{
    const auto& chips = form.chips();
    const auto y = [&](std::size_t index) { return chips[index]->geometry().top(); };
    if (y(0) == y(1) && y(1) == y(2) && y(2) == y(3))
        return QStringLiteral("one row");
    if (y(0) == y(1) && y(2) == y(3) && y(2) > y(0) && chips[2]->x() == 0 && chips[1]->x() > chips[0]->x())
        return QStringLiteral("two by two");
    return QStringLiteral("other");
}

}  // namespace

class FeedbackFormTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup()
    {
        testing::releaseWindows();
        installInterfaceLanguage("en");
    }
    void sendsOnlyWhatTheCentreCanSend();
    void laysTheChipsInOneRowOrTwoByTwo();
    void previewsThePictureNinetySixPointsHigh();
    void listsTheFactsInTheirOrder();
    void escapeClosesInBothStates();
    void hangsFromTheButtonOrFloatsInItsPanel();
    void thanksAndClosesAfterSending();
    void aReportThatCannotBeKeptShowsWhyAndKeepsTheWords();
    void withoutAServiceSaysTheReportIsKept();
    void picturesTheForm();
};

void FeedbackFormTest::sendsOnlyWhatTheCentreCanSend()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const struct {
        const char* words;
        const char* email;
        bool enabled;
    } cases[] = {
        {"", "", false},
        {" \n ", "", false},
        {"a", "", true},
        {"a", "   ", true},
        {"a", "ada@example", false},
        {"a", "ada@example.o", true},
        {"a", "ada@example.org\n", false},
    };
    for (const auto& c : cases) {
        center->setWords(c.words);
        center->setEmail(c.email);
        QVERIFY2(form.sendButton().isEnabled() == c.enabled, qPrintable(QString("%1 | %2").arg(c.words, c.email)));
    }

    // Typing writes the centre; the centre's words show in the field.
    center->setWords({});
    center->setEmail({});
    QTest::keyClicks(&form.wordsField(), "Hello");
    QCOMPARE(center->words(), QString("Hello"));
    QVERIFY(form.sendButton().isEnabled());
    QTest::keyClicks(&form.emailField(), "ada@");
    QCOMPARE(center->email(), QString("ada@"));
    QVERIFY(!form.sendButton().isEnabled());
    center->setWords("Other words");
    QCOMPARE(form.wordsField().toPlainText(), QString("Other words"));
    QTest::qWait(10);

    // The message field grows with its text from three lines to eight, in a box at least 76 points high.
    const int line = form.wordsField().fontMetrics().lineSpacing();
    QCOMPARE(form.wordsField().height(), FeedbackForm::minimumLines * line);
    QVERIFY(form.wordsField().parentWidget()->height() >= FeedbackForm::wordsBoxHeight);
    center->setWords("1\n2\n3\n4\n5");
    QTRY_COMPARE(form.wordsField().height(), 5 * line);
    center->setWords("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    QTRY_COMPARE(form.wordsField().height(), FeedbackForm::maximumLines * line);
    center->setWords("Other words");

    // Shift+Return breaks the line; Return sends (here it cannot).
    QTest::keyClick(&form.wordsField(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(center->words().count(QLatin1Char('\n')), 1);
    QTest::keyClick(&form.wordsField(), Qt::Key_Return);
    QCOMPARE(center->words().count(QLatin1Char('\n')), 1);
    QVERIFY(!center->thanked());
    QCOMPARE(center->outbox().pendingCount(), 0u);
}

void FeedbackFormTest::laysTheChipsInOneRowOrTwoByTwo()
{
    const struct {
        std::vector<int> widths;
        int width;
        bool oneRow;
    } cases[] = {{{100, 40, 70, 90}, 318, true}, {{100, 40, 70, 90}, 317, false}, {{10, 10}, 26, true}};
    for (const auto& c : cases)
        QCOMPARE(FeedbackForm::chipsFitOneRow(c.widths, c.width), c.oneRow);

    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(chipRows(form), QString("one row"));
    QCOMPARE(form.chipRow().width(), FeedbackForm::columnWidth);
    // In a narrower column (larger text, longer titles): two by two, never three and one.
    for (const int width : {form.chipRow().sizeHint().width() - 1, form.chipRow().minimumSizeHint().width()}) {
        form.chipRow().resize(width, form.chipRow().heightForWidth(width));
        QCOMPARE(chipRows(form), QString("two by two"));
        QVERIFY(form.chipRow().heightForWidth(width) > 2 * form.chips()[0]->height());
    }

    // Choosing a kind keeps the words and asks another question of an empty field.
    QCOMPARE(form.wordsField().placeholderText(), QString("What happened, and what did you expect?"));
    QVERIFY(form.chips()[0]->isChosen());
    center->setWords("Where do I find A1?");
    QTest::mouseClick(form.chips()[2], Qt::LeftButton);
    QCOMPARE(center->tag(), FeedbackTag::question);
    QCOMPARE(center->words(), QString("Where do I find A1?"));
    QCOMPARE(form.wordsField().placeholderText(), QString("What would you like to know?"));
    QVERIFY(form.chips()[2]->isChosen() && form.chips()[2]->isChecked());
    QVERIFY(!form.chips()[0]->isChosen());
    // The chosen chip pressed again stays chosen.
    QTest::mouseClick(form.chips()[2], Qt::LeftButton);
    QVERIFY(form.chips()[2]->isChecked());
}

void FeedbackFormTest::previewsThePictureNinetySixPointsHigh()
{
    const struct {
        QSizeF picture;
        QSizeF preview;
    } cases[] = {{{1600, 1000}, {153.6, 96}}, {{1180, 760}, {1180 * 96 / 760.0, 96}}, {{120, 0}, {120 * 96, 96}}};
    for (const auto& c : cases)
        QCOMPARE(FeedbackForm::previewSize(c.picture), c.preview);

    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Without a picture the box cannot be ticked and nothing shows under it, whatever the centre says.
    center->setIncludePicture(true);
    QVERIFY(!form.pictureBox().isEnabled());
    QVERIFY(form.preview().isHidden());

    QImage picture(1600, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    center->setPicture(picture);
    QVERIFY(form.pictureBox().isEnabled());
    QVERIFY(form.pictureBox().isChecked());
    QVERIFY(form.preview().isVisible());
    QCOMPARE(form.previewPicture().size(), QSize(154, 96));
    QCOMPARE(form.previewPicture().accessibleName(), QString("The picture that will be sent"));
    form.pictureBox().click();
    QVERIFY(!center->includePicture());
    QVERIFY(form.preview().isHidden());
}

void FeedbackFormTest::listsTheFactsInTheirOrder()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    const FeedbackApp app = FeedbackCenter::app();
    // The build names its number: the short hash of its commit, or the day it was built.
    QVERIFY2(QRegularExpression("^([0-9a-f]{4,}|[0-9]{8})$").match(QString::fromStdString(app.build)).hasMatch(),
             app.build.c_str());
    const std::vector<FeedbackForm::Fact> fixed{
        {"App", QString::fromStdString("Rirazovar " + app.version + " (" + app.build + ")")},
        {"System", QString::fromStdString(app.os + " \u00B7 " + app.device)},
        {"Language", "en"},
        {"Screen", "studio/choose"},
    };
    center->setScreen("studio/choose");
    QCOMPARE(form.facts(), fixed);

    FeedbackContext context;
    context.set(Key::appearance, "dark");
    context.set(Key::stage, "choose");
    context.setNumber(Key::tiles, 480);
    context.setFlag(Key::photos_access, true);
    context.setFlag(Key::window, false);
    center->setContext(context);
    std::vector<FeedbackForm::Fact> expected = fixed;
    expected.insert(expected.end(), {{"Part", "choose"}, {"Tiles", "480"}, {"Photos access", "Yes"},
                                     {"Window", "No"}, {"Appearance", "dark"}});
    QCOMPARE(form.facts(), expected);

    // "What we send" opens and closes with the centre, and shows exactly those rows.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.details().isHidden());
    form.detailsDisclosure().click();
    QVERIFY(center->showingDetails());
    QVERIFY(form.details().isVisible());
    QStringList shown;
    for (const QLabel* label : form.details().findChild<QWidget*>("feedbackFacts")->findChildren<QLabel*>())
        shown << label->text();
    QCOMPARE(shown.size(), 2 * static_cast<qsizetype>(expected.size()));
    QCOMPARE(shown.at(8), QString("Part"));
    QCOMPARE(shown.at(9), QString("choose"));
    center->setShowingDetails(false);
    QVERIFY(form.details().isHidden());
}

void FeedbackFormTest::escapeClosesInBothStates()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    int closed = 0;
    FeedbackForm form(*center, [&closed] { ++closed; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.composing().isVisible());
    QTest::keyClick(&form.wordsField(), Qt::Key_Escape);
    QCOMPARE(closed, 1);
    QTest::keyClick(&form.emailField(), Qt::Key_Escape);
    QCOMPARE(closed, 2);
    center->setThanked(true);
    QVERIFY(form.thanks().isVisible());
    QVERIFY(form.composing().isHidden());
    QCOMPARE(form.thanks().accessibleName(), QString("Thank you"));
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(closed, 3);
}

void FeedbackFormTest::hangsFromTheButtonOrFloatsInItsPanel()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    testing::ButtonWindow window(*center);
    window.move(40, 30);

    // A window without a sheet: the form hangs from its button, which the Help command opens too.
    FeedbackCommand command(*center);
    QCOMPARE(command.text(), QString("Send Feedback…"));
    QVERIFY(command.shortcut().isEmpty());
    command.trigger();
    QVERIFY(center->showingPopover());
    QCOMPARE(center->panel(), nullptr);
    QWidget* popover = window.button().popover();
    QVERIFY(popover != nullptr && popover->isVisible());
    QVERIFY(formIn(popover) != nullptr);
    QVERIFY(popover->y() > window.button().mapToGlobal(window.button().pill().bottomLeft().toPoint()).y());
    QCOMPARE(center->screen(), QString("maker/photos-access"));
    center->close();
    QVERIFY(!center->showingPopover());
    QVERIFY(window.button().popover() == nullptr || !window.button().popover()->isVisible());
    testing::releaseWindows();

    // A sheet over it: the panel, centred over the window, 80 points below its top.
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    center->open();
    QVERIFY(!center->showingPopover());
    QPointer<QWidget> panel = center->panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->size(), FeedbackCenter::panelSize);
    QVERIFY(std::abs(panel->frameGeometry().center().x() - window.frameGeometry().center().x()) <= 1);
    QCOMPARE(panel->frameGeometry().top(), window.frameGeometry().top() + FeedbackCenter::panelDrop);
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(formIn(panel) != nullptr);

    // Opening again replaces the panel.
    center->open();
    testing::releaseWindows();
    QVERIFY(panel.isNull());
    panel = center->panel();
    QVERIFY(panel && panel->isVisible());
    // Its own close button only hides it; the centre keeps it until close().
    panel->close();
    QVERIFY(!panel.isNull() && panel->isHidden());
    QCOMPARE(center->panel(), panel.data());
    center->close();
    testing::releaseWindows();
    QVERIFY(panel.isNull());
    QCOMPARE(center->panel(), nullptr);
    sheet.hide();

    // Minimised: the panel, over the window.
    window.showMinimized();
    center->open();
    QVERIFY(!center->showingPopover());
    QVERIFY(center->panel() != nullptr);
    QCOMPARE(center->panel()->frameGeometry().top(), window.frameGeometry().top() + FeedbackCenter::panelDrop);
    center->close();
    window.showNormal();

    // No window: the panel in the middle of the screen, and no window facts.
    window.hide();
    center->open();
    QVERIFY(center->panel() != nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY((center->panel()->geometry().center() - screen.center()).manhattanLength() <= 2);
    QVERIFY(!center->context()[Key::window]);
    QVERIFY(center->picture().isNull());
    center->close();
}

void FeedbackFormTest::thanksAndClosesAfterSending()
{
    testing::FeedbackPlace place;
    const auto center = place.followingCenter();
    testing::ButtonWindow window(*center);
    QTest::mouseClick(&window.button(), Qt::LeftButton, {}, window.button().pill().center().toPoint());
    FeedbackForm* form = formIn(window.button().popover());
    QVERIFY(form != nullptr);
    // The words take the keyboard at once.
    QTRY_VERIFY(form->wordsField().hasFocus());
    QTest::keyClicks(&form->wordsField(), "The export is slow");
    form->pictureBox().click();
    QVERIFY(center->includePicture());
    // Return sends from wherever the keyboard is: Send is the form's default button.
    QTest::keyClick(&form->pictureBox(), Qt::Key_Return);
    QVERIFY(center->thanked());
    QVERIFY(form->thanks().isVisible());
    QCOMPARE(form->thanksLine().text(), QString("We read every message."));
    QCOMPARE(center->outbox().pendingCount() + place.delivered(), 1u);
    // The popover takes the height of the thanks once laid out.
    QTRY_VERIFY(window.button().popover()->height() < 300);
    testing::saveScreenshot(*window.button().popover(), "feedback-form-thanked");
    place.time.advance(FeedbackCenter::thanksShown);
    QVERIFY(!center->showingPopover());
    QVERIFY(window.button().popover() == nullptr || !window.button().popover()->isVisible());
    QCOMPARE(center->words(), QString());
}

void FeedbackFormTest::aReportThatCannotBeKeptShowsWhyAndKeepsTheWords()
{
    testing::FeedbackPlace place;
    std::ofstream(place.folder()) << "in the way";
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.sendError().isHidden());
    QTest::keyClicks(&form.wordsField(), "The poster is blank");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Feedback: could not keep the report: .+"));
    QTest::mouseClick(&form.sendButton(), Qt::LeftButton);
    QVERIFY(!center->thanked());
    QVERIFY(form.composing().isVisible());
    QVERIFY(form.sendError().isVisible());
    QCOMPARE(form.sendError().text(), *center->sendError());
    QCOMPARE(form.wordsField().toPlainText(), QString("The poster is blank"));
    testing::saveScreenshot(form, "feedback-form-not-kept");
}

void FeedbackFormTest::withoutAServiceSaysTheReportIsKept()
{
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        testing::FeedbackPlace place;
        FeedbackCenter::Delivery delivery = place.delivery();
        delivery.apiBase = [] { return std::optional<Url>(); };
        FeedbackCenter center(std::move(delivery), place.time.timing());
        QVERIFY(!center.hasService());
        // The form in its panel, as over a sheet: the note stands beside Send.
        testing::ButtonWindow window(center);
        QDialog sheet(&window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        center.open();
        FeedbackForm* form = formIn(center.panel());
        QVERIFY(form != nullptr);
        QTRY_VERIFY(form->wordsField().hasFocus());
        QTest::keyClicks(&form->wordsField(), "Where do my messages go?");
        QVERIFY(form->keptNote().isVisible());
        QCOMPARE(form->keptNote().text(),
                 ui::localized("Your message is kept on this computer and sent once a feedback service is set up."));
        testing::saveScreenshot(*center.panel(), QStringLiteral("feedback-form-kept-") + language);
        // Sent: kept in the outbox, and the thanks say so.
        form->sendButton().click();
        QVERIFY(center.thanked());
        QCOMPARE(form->thanksLine().text(), form->keptNote().text());
        QCOMPARE(center.outbox().pendingCount(), 1u);
        QCOMPARE(place.delivered(), 0u);
        QTest::qWait(20);
        testing::saveScreenshot(*center.panel(), QStringLiteral("feedback-form-kept-thanked-") + language);
        center.close();
        testing::releaseWindows();
    }
    installInterfaceLanguage("en");

    // With a service, neither shows.
    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackForm form(*center, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.keptNote().isHidden());
}

void FeedbackFormTest::picturesTheForm()
{
    for (const testing::Look& look : testing::looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::FeedbackPlace place;
        const auto center = place.followingCenter();
        place.studio.setFirstRunStep({FeedbackStudio::FirstRunStep::Kind::access, std::nullopt, {}});
        place.studio.setPhotosAccess(PhotosAccess::State::denied);
        testing::ButtonWindow window(*center);
        center->recordError(QStringLiteral("The Photos library could not be read."));
        place.time.advance(12s);
        center->open();
        QWidget* popover = window.button().popover();
        QVERIFY(popover != nullptr);
        FeedbackForm* form = formIn(popover);
        QTest::keyClicks(&form->wordsField(), look.language == QStringLiteral("de")
                                                  ? "Der Export dauert sehr lange."
                                                  : "Exporting the print file takes a long time.");
        center->setEmail("ada@example.org");
        center->setIncludePicture(true);
        center->setShowingDetails(true);
        QTest::qWait(20);
        const QString suffix = "-" + testing::lookName(look);
        testing::saveScreenshot(*popover, "feedback-form-composing" + suffix);

        center->close();
        testing::releaseWindows();
        QDialog sheet(&window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        center->open();
        center->setTag(FeedbackTag::idea);
        QVERIFY(center->panel() != nullptr);
        QTest::qWait(20);
        testing::saveScreenshot(*center->panel(), "feedback-form-panel" + suffix);
        center->setThanked(true);
        QTest::qWait(20);
        testing::saveScreenshot(*center->panel(), "feedback-form-panel-thanked" + suffix);
        center->close();
    }
}

RIRAZOVAR_QT_TEST(FeedbackFormTest)

}  // namespace rirazovar

#include "feedback_form_test.moc"
