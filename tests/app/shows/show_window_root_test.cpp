// The show window where the web engine cannot start: as root with the web view's sandbox on, Chromium
// would end the whole application; the window says why instead and the application stays. Runs in the
// area's own (offscreen) program, as the root user only.
#include <QLabel>
#include <QTest>
#include <QWebEngineView>
#include <unistd.h>

#include "app/base/interface_language.h"
#include "app/shows/show_window.h"
#include "show-support/show_web_engine.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

class ShowWindowRootTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhyTheShowCannotStartAsRoot()
    {
        if (::getuid() != 0)
            QSKIP("the web engine's sandbox refuses only the root user");
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QVERIFY(!showWebEngineCanStart());
        for (const char* language : {"en", "de", "fr"}) {
            installInterfaceLanguage(language);
            ShowWindow& window = ShowWindow::open(folder.path());
            QVERIFY(window.window().isVisible());
            QVERIFY(window.window().findChild<QWebEngineView*>() == nullptr);
            auto* notice = window.window().findChild<QWidget*>(u"showUnavailable"_s);
            QVERIFY(notice != nullptr && notice->isVisible());
            if (QString(language) == u"en"_s) {
                QCOMPARE(notice->findChild<QLabel*>(u"headline"_s)->text(), u"The show can’t start"_s);
                QCOMPARE(notice->findChild<QLabel*>(u"reason"_s)->text(),
                         u"Its web view does not run as the root user. Start the program as another user."_s);
            }
            testing::saveScreenshot(window.window(), u"show-window-unavailable-%1"_s.arg(language));
            window.window().close();
            QTest::qWait(50);
            QCOMPARE(ShowWindow::find(folder.path()), nullptr);
        }
        if (!sandbox.isNull())
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
        installInterfaceLanguage("en");
    }
};
RIRAZOVAR_QT_TEST(ShowWindowRootTest)

}  // namespace rirazovar

#include "show_window_root_test.moc"
