#include "app/studio/error_text.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class ErrorTextTest : public QObject {
    Q_OBJECT
private slots:
    void turnsRawErrorsIntoFriendlyText();
};

void ErrorTextTest::turnsRawErrorsIntoFriendlyText()
{
    const QString offline = "No internet connection. Connect and try again.";
    const QString slow = "The server took too long to answer. Try again in a moment.";
    const QString wrong = "Something went wrong.";
    const QString plain140 = QString("a").repeated(140);
    const QString plain141 = QString("a").repeated(141);
    // 140 characters of e and a combining accent: 280 code points, 140 characters as a reader counts.
    const QString accented140 = QString::fromUtf8("e\xCC\x81").repeated(140);
    const QString accented141 = QString::fromUtf8("e\xCC\x81").repeated(141);
    // 140 family emoji, each several code points joined.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const struct {
        QString raw;
        QString friendly;
    } cases[] = {
        {"The Internet connection appears to be Offline.", offline},
        {"You are OFFLINE", offline},
        {"Could not connect: not connected to the internet", offline},
        {"Error Domain=NSURLErrorDomain Code=-1009 \"(null)\"", offline},
        {"-1009", offline},
        {"The network connection was lost.", offline},
        {QString::fromUtf8("Die NETWORK CONNECTION ist weg"), offline},
        // The network tests come before the time-out's.
        {"The request timed out after the network connection dropped.", offline},
        {"The request timed out.", slow},
        {"Timed Out", slow},
        {"Failed with code -1001", slow},
        {QString("x").repeated(200) + " -1001", slow},
        {plain141, wrong},
        {plain140, plain140},
        {accented141, wrong},
        {accented140, accented140},
        {family.repeated(140), family.repeated(140)},
        {family.repeated(141), wrong},
        {"Error", wrong},
        {"Upload Error: the file is too large", wrong},
        {"an error occurred", "an error occurred"},
        {"ERROR in the upload", "ERROR in the upload"},
        {"Payment declined (card_declined)", wrong},
        {"(", wrong},
        {"Choose a supported paper format and photo density.", "Choose a supported paper format and photo density."},
        {"", ""},
    };
    for (const auto& c : cases)
        QCOMPARE(ErrorText::friendly(c.raw), c.friendly);
}

RIRAZOVAR_QT_TEST(ErrorTextTest)

}  // namespace rirazovar

#include "error_text_test.moc"
