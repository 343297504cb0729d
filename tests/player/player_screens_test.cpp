// The start window and the TV help as a user sees them, in English and German, light and dark; written to
// screens/ to be looked at.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/base/interface_language.h"
#include "engine/core/localization.h"
#include "player/player_window.h"
#include "player/start_view.h"
#include "player/tv_buttons.h"
#include "player/verero_app.h"
#include "show-support/appearance.h"
#include "show-support/show_scheme_handler.h"
#include "tests/player/player_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/app/text_fit.h"

namespace rirazovar {

class PlayerScreensTest : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(std::nullopt);
        ShowSchemeHandler::preferredLocalizations = [] { return QLocale().uiLanguages(); };
    }

    void theStartWindowSpeaksAndFollowsTheAppearance()
    {
        testing::PlayerStandIns standIns;
        for (const char* language : {"en", "de"}) {
            ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
            installPlayerLanguage();
            for (const bool dark : {false, true}) {
                Appearance::shared().setOverride(dark);
                VereroApp::applyAppearance();
                std::unique_ptr<PlayerWindow> window(VereroApp::makeStartWindow());
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                QCOMPARE(window->windowTitle(), QString("Rirazovar Ruvu Verero"));
                QVERIFY(window->minimumSize() == QSize(560, 380));
                const auto* footnote = window->findChild<QLabel*>("footnote");
                QCOMPARE(footnote->palette().color(QPalette::WindowText), footnoteGrey(dark));
                QCOMPARE(footnoteGrey(dark), dark ? QColor(163, 163, 163) : QColor(92, 92, 92));
                if (QString(language) == "en") {
                    QCOMPARE(window->findChild<QLabel*>("explanation")->text(),
                             QString("Open a show package made with Rirazovar, or a video of the show.\nPlay it here, on "
                                     "a second screen or on a TV."));
                    QCOMPARE(footnote->text(), QString("Your photos stay on this computer. Nothing is uploaded."));
                } else {
                    QCOMPARE(window->findChild<QPushButton*>("open")->text(), QString("Öffnen…"));
                }
                // Return chooses "Open…", which shows the open panel; so does Ctrl+O.
                QVERIFY(window->findChild<QPushButton*>("open")->isDefault());
                const int shown = standIns.panelsShown;
                QTest::keyClick(window->findChild<QPushButton*>("open"), Qt::Key_Return);
                QCOMPARE(standIns.panelsShown, shown + 1);
                QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
                QCOMPARE(standIns.panelsShown, shown + 2);
                testing::saveScreenshot(*window, QString("player-start-%1-%2").arg(language, dark ? "dark" : "light"));
            }
            Appearance::shared().setOverride(false);
            VereroApp::applyAppearance();
            std::unique_ptr<QMessageBox> help(makeTVHelp());
            help->show();
            QVERIFY(QTest::qWaitForWindowExposed(help.get()));
            QVERIFY(help->text().contains(QString::fromStdString(localized("Play on a TV"))));
            if (QString(language) == "en")
                QCOMPARE(help->informativeText(),
                         QString("1. Connect the TV to this computer as a display (a cable, or a wireless display if your "
                                 "desktop offers one).\n2. In the display settings, use the TV as a separate display.\n3. "
                                 "Click “Show on TV”: the show moves to the TV, full screen.\n\nFor videos, drag the player "
                                 "window to the TV and make it full screen."));
            testing::saveScreenshot(*help, QString("player-tv-help-%1").arg(language));
        }
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
        installPlayerLanguage();
    }

    void theAlertsShowTheirWholeTitle()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        testing::writePackage(folder.path(), "Broken.plendeck", std::nullopt);
        // Room for the name in a title bar's bold text, and for the window's buttons beside it.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(playerName)) + 150;

        for (const char* language : {"en", "de", "fr"}) {
            ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
            installPlayerLanguage();
            for (const char* name : {"Broken.plendeck"}) {
                // The alert the player shows, as the user meets it: measured, pictured and dismissed.
                QString seen;
                QTimer::singleShot(0, this, [&] {
                    QVERIFY(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000));
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    QVERIFY(QTest::qWaitForWindowExposed(box));
                    seen = box->text();
                    QVERIFY2(box->width() >= needed, qPrintable(QString("%1 < %2").arg(box->width()).arg(needed)));
                    testing::saveScreenshot(*box, QString("player-alert-%1-%2").arg(QString(name).section('.', 1), language));
                    box->accept();
                });
                openShowOrVideo(QUrl::fromLocalFile(QString::fromStdString((folder / name).string())));
                QVERIFY2(!seen.isEmpty(), name);
            }
            std::unique_ptr<QMessageBox> help(makeTVHelp());
            help->show();
            QVERIFY(QTest::qWaitForWindowExposed(help.get()));
            QVERIFY(help->width() >= needed);
        }
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
        installPlayerLanguage();
    }

    // At its least size, in each of the seven languages: the start window and the TV help show every
    // text whole.
    void theStartWindowAndTheTVHelpFitInEveryLanguage()
    {
        testing::PlayerStandIns standIns;
        Appearance::shared().setOverride(false);
        VereroApp::applyAppearance();
        for (const AppLanguage& language : appLanguages()) {
            ShowSchemeHandler::preferredLocalizations = [code = language.code] { return QStringList{code}; };
            installPlayerLanguage();
            std::unique_ptr<PlayerWindow> window(VereroApp::makeStartWindow());
            window->resize(window->minimumSize());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            RIRAZOVAR_VERIFY_TEXTS_FIT(*window, "the start window in " + language.code);
            std::unique_ptr<QMessageBox> help(makeTVHelp());
            help->show();
            QVERIFY(QTest::qWaitForWindowExposed(help.get()));
            RIRAZOVAR_VERIFY_TEXTS_FIT(*help, "the TV help in " + language.code);
        }
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
        installPlayerLanguage();
    }
};
RIRAZOVAR_QT_TEST(PlayerScreensTest)

}  // namespace rirazovar

#include "player_screens_test.moc"
