#include "app/base/plain_tooltip.h"

#include <QTest>
#include <QTextDocument>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PlainToolTipTest : public QObject {
    Q_OBJECT
private slots:
    void showsTextsExactlyAsWritten();
};

void PlainToolTipTest::showsTextsExactlyAsWritten()
{
    const char* texts[] = {
        "Use the photograph from Jul 14, 2021",
        "<img src=\"/etc/passwd\">",
        "<b>Anna</b> & Tom's <party>",
        "IMG_0042.HEIC",
        "a < b > c",
    };
    for (const char* text : texts) {
        const QString tip = plainToolTip(QString::fromUtf8(text));
        // Rich text whose document reads back as the text itself: nothing was taken as markup.
        QVERIFY2(Qt::mightBeRichText(tip), text);
        QTextDocument document;
        document.setHtml(tip);
        QCOMPARE(document.toPlainText(), QString::fromUtf8(text));
        QVERIFY2(!tip.contains("<img"), text);
    }
    QCOMPARE(plainToolTip(QString()), QString());
}

RIRAZOVAR_QT_TEST(PlainToolTipTest)

}  // namespace rirazovar

#include "plain_tooltip_test.moc"
