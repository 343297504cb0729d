#include "app/shell/language_menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/base/interface_language.h"
#include "app/base/relaunch.h"
#include "tests/support/app/menu_texts.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

QAbstractButton* buttonNamed(const QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// What the modal alert of the menu bar showed, and the button the test pressed in it.
struct ModalAnswer {
    bool shown = false;
    QString title;
    QString message;
    QStringList buttons;
};

// Answers the next modal alert with the named button, once it is up.
void answerModalAlert(ModalAnswer& answer, const QString& buttonText)
{
    QTimer::singleShot(0, [&answer, buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        answer.shown = true;
        answer.title = box->text();
        answer.message = box->informativeText();
        for (QAbstractButton* button : box->buttons())
            answer.buttons << button->text();
        if (QAbstractButton* button = buttonNamed(*box, buttonText))
            button->click();
    });
}

}  // namespace

class LanguageMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void labelsTheRunningLanguageAndMarksTheStoredOne();
    void choosingTheRunningLanguageStoresItSilently();
    void anotherLanguageAsksToRestartAndLaterKeepsIt();
    void sameAsSystemAsksOnlyWhenTheSystemSpeaksAnother();
    void restartNowStartsTheProgramAgainAndQuits();
    void theLanguageSubmenuNamesEachLanguage();
    void theSubmenuAsksInAModalAlert();

private:
    std::optional<testing::TemporaryHome> home_;
    QStringList started_;
    int starts_ = 0;
};

void LanguageMenuTest::init()
{
    home_.emplace();
    installInterfaceLanguage("en");
    systemLanguages = [] { return QStringList{"en-GB"}; };
    starts_ = 0;
    started_.clear();
    relaunchStarter = [this](const QString& program, const QStringList& arguments) {
        ++starts_;
        started_ = QStringList{program} + arguments;
        return true;
    };
}

void LanguageMenuTest::cleanup()
{
    systemLanguages = [] { return QLocale::system().uiLanguages(); };
    installInterfaceLanguage("en");
    home_.reset();
}

void LanguageMenuTest::labelsTheRunningLanguageAndMarksTheStoredOne()
{
    installInterfaceLanguage("nl");
    LanguageMenu menu;
    QCOMPARE(menu.text(), QString("Nederlands"));
    QCOMPARE(menu.toolTip(), QString("Taal"));
    QCOMPARE(menu.accessibleName(), QString("Taal"));
    QCOMPARE(actionTexts(*menu.languageMenu()),
             (QStringList{"Zelfde als systeem", "—", "English", "Nederlands", "Español", "Deutsch", "Français", "Português",
                          "Italiano"}));

    setAppLanguage("it");
    emit menu.languageMenu()->aboutToShow();
    QCOMPARE(actionTexts(*menu.languageMenu()).last(), QString("Italiano  \u2713"));
    QCOMPARE(actionTexts(*menu.languageMenu()).at(3), QString("Nederlands"));
    menu.resize(menu.sizeHint());
    testing::saveScreenshot(menu, "language-menu-button");
    menu.languageMenu()->adjustSize();
    testing::saveScreenshot(*menu.languageMenu(), "language-menu");
}

void LanguageMenuTest::choosingTheRunningLanguageStoresItSilently()
{
    LanguageMenu menu;
    testing::menuItem(*menu.languageMenu(), "English")->trigger();
    QCOMPARE(appLanguageOverride(), QString("en"));
    QVERIFY(!menu.pending());
    QCOMPARE(menu.restartAlert(), nullptr);
}

void LanguageMenuTest::anotherLanguageAsksToRestartAndLaterKeepsIt()
{
    QWidget window;
    window.resize(500, 300);
    auto* menu = new LanguageMenu(&window);
    window.show();

    testing::menuItem(*menu->languageMenu(), "Deutsch")->trigger();
    QCOMPARE(appLanguageOverride(), QString("de"));
    QVERIFY(menu->pending() && *menu->pending() == QString("de"));
    QMessageBox* alert = menu->restartAlert();
    QVERIFY(alert != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QCOMPARE(alert->windowModality(), Qt::WindowModal);
    QCOMPARE(alert->text(), QString("Restart to change the language?"));
    QCOMPARE(alert->informativeText(), QString("Rirazovar switches language when it starts again. Your project is saved."));
    testing::saveScreenshot(*alert, "language-restart-alert");

    buttonNamed(*alert, "Later")->click();
    QVERIFY(!menu->pending());
    QCOMPARE(menu->restartAlert(), nullptr);
    QCOMPARE(appLanguageOverride(), QString("de"));
    QCOMPARE(starts_, 0);
}

void LanguageMenuTest::sameAsSystemAsksOnlyWhenTheSystemSpeaksAnother()
{
    const struct {
        QStringList system;
        bool asks;
    } cases[] = {{{"de-DE", "en-US"}, true}, {{"en-US", "de-DE"}, false}, {{"ja-JP"}, false}};
    for (const auto& c : cases) {
        systemLanguages = [&c] { return c.system; };
        setAppLanguage("fr");
        LanguageMenu menu;
        menu.choose(std::nullopt);
        QVERIFY2(!appLanguageOverride(), qPrintable(c.system.join(',')));
        QVERIFY2(menu.pending().has_value() == c.asks, qPrintable(c.system.join(',')));
        if (c.asks)
            QVERIFY(!menu.pending()->has_value());
        QCOMPARE(actionTexts(*menu.languageMenu()).first(), QString("Same as System"));
    }
}

void LanguageMenuTest::restartNowStartsTheProgramAgainAndQuits()
{
    LanguageMenu menu;
    QTimer::singleShot(0, &menu, [&menu] {
        menu.choose(QString("es"));
        buttonNamed(*menu.restartAlert(), "Restart now")->click();
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(starts_, 1);
    // The program itself, with no arguments at all: no shell, no switches carried over.
    QCOMPARE(started_, QStringList{QCoreApplication::applicationFilePath()});
    QCOMPARE(appLanguageOverride(), QString("es"));
}

void LanguageMenuTest::theLanguageSubmenuNamesEachLanguage()
{
    LanguageCommands commands;
    QCOMPARE(commands.title(), QString("Language"));
    QCOMPARE(actionTexts(commands),
             (QStringList{"Same as System  \u2713", "—", "🇬🇧  EN  ·  English", "🇳🇱  NL  ·  Nederlands", "🇪🇸  ES  ·  Español",
                          "🇩🇪  DE  ·  Deutsch", "🇫🇷  FR  ·  Français", "🇧🇷  PT  ·  Português", "🇮🇹  IT  ·  Italiano"}));
    setAppLanguage("nl");
    commands.refresh();
    QCOMPARE(actionTexts(commands).at(0), QString("Same as System"));
    QCOMPARE(actionTexts(commands).at(3), QString("🇳🇱  NL  ·  Nederlands  \u2713"));
    commands.adjustSize();
    testing::saveScreenshot(commands, "language-commands");
}

void LanguageMenuTest::theSubmenuAsksInAModalAlert()
{
    LanguageCommands commands;
    ModalAnswer answer;

    // The running language: stored, and no alert (an alert would be answered "Restart Now" and noticed).
    answerModalAlert(answer, "Restart Now");
    commands.choose(QString("en"));
    QCoreApplication::processEvents();
    QVERIFY(!answer.shown);
    QCOMPARE(appLanguageOverride(), QString("en"));

    // Another: asked, "Later" keeps the choice and starts nothing.
    answerModalAlert(answer, "Later");
    commands.choose(QString("pt"));
    QVERIFY(answer.shown);
    QCOMPARE(answer.title, QString("Restart to change the language?"));
    QCOMPARE(answer.message, QString("Rirazovar switches language when it starts again. Your project is saved."));
    QCOMPARE(answer.buttons.size(), 2);
    QVERIFY(answer.buttons.contains("Restart Now") && answer.buttons.contains("Later"));
    QCOMPARE(appLanguageOverride(), QString("pt"));
    QCOMPARE(starts_, 0);

    // "Restart Now" relaunches.
    ModalAnswer restart;
    QTimer::singleShot(0, &commands, [&] {
        answerModalAlert(restart, "Restart Now");
        commands.choose(QString("it"));
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(restart.shown);
    QCOMPARE(starts_, 1);
    QCOMPARE(appLanguageOverride(), QString("it"));
}

RIRAZOVAR_QT_TEST(LanguageMenuTest)

}  // namespace rirazovar

#include "language_menu_test.moc"
