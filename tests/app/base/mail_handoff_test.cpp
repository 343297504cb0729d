#include "app/base/mail_handoff.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class MailHandOffTest : public QObject {
    Q_OBJECT
private slots:
    void givesEachTextToXdgEmailAsAValueOfItsOwn();
};

void MailHandOffTest::givesEachTextToXdgEmailAsAValueOfItsOwn()
{
    const QString address = QStringLiteral("https://www.rirazovar.com/drop/#d=abc&k=def&t=Photos%20for%20Anna");
    const struct {
        const char* name;
        MailDraft draft;
        QStringList arguments;
    } cases[] = {
        {"a body alone", MailDraft{{}, {}, address, {}}, {"--utf8", "--body", address}},
        {"everything",
         MailDraft{{"support@rirazovar.com"}, "Problem report", "Hello", {"/tmp/report one.json"}},
         {"--utf8", "--to", "support@rirazovar.com", "--subject", "Problem report", "--body", "Hello", "--attach",
          "/tmp/report one.json"}},
        // Texts that look like options, or like a shell's, stay values.
        {"option-like texts",
         MailDraft{{"--bcc=x@example.org", ""}, "--attach /etc/passwd", "$(reboot); `id` \"quoted\"", {}},
         {"--utf8", "--to", "--bcc=x@example.org", "--subject", "--attach /etc/passwd", "--body",
          "$(reboot); `id` \"quoted\""}},
        {"nothing", MailDraft{}, {"--utf8"}},
    };
    for (const auto& c : cases)
        QVERIFY2(xdgEmailArguments(c.draft) == c.arguments, c.name);
}

RIRAZOVAR_QT_TEST(MailHandOffTest)

}  // namespace rirazovar

#include "mail_handoff_test.moc"
