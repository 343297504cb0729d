#include "app/look/wrapped_lines.h"

#include <QFontMetricsF>
#include <QTest>

#include "app/look/studio_fonts.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class WrappedLinesTest : public QObject {
    Q_OBJECT
private slots:
    void wrapsAtWordsUpToTheLimit()
    {
        const QFont font = PlatformText::caption();
        const QFontMetricsF metrics(font);
        const QString text = QStringLiteral("Looks similar to four other mosaic photos");
        const double whole = metrics.horizontalAdvance(text);
        const double word = metrics.horizontalAdvance(QStringLiteral("similar to "));
        const struct {
            const char* name;
            double width;
            int limit;
            QStringList lines;
        } cases[] = {
            {"room for all", whole + 2, 2, {text}},
            {"two lines", metrics.horizontalAdvance(QStringLiteral("Looks similar to four")) + 1, 2,
             {QStringLiteral("Looks similar to four"), QStringLiteral("other mosaic photos")}},
            {"no room for the rest", word * 1.5, 2, {}},
            {"one line allowed", whole / 2, 1, {}},
            {"a limit below one is one", whole / 2, 0, {}},
        };
        for (const auto& c : cases) {
            const QStringList lines = wrappedLines(text, font, c.width, c.limit);
            QVERIFY2(lines.size() <= std::max(c.limit, 1), c.name);
            if (!c.lines.isEmpty()) {
                QVERIFY2(lines == c.lines, qPrintable(QStringLiteral("%1: %2").arg(c.name, lines.join(u'|'))));
                continue;
            }
            // Cut short: the last line ends in an ellipsis and fits.
            QVERIFY2(lines.last().endsWith(QStringLiteral("…")), qPrintable(QStringLiteral("%1: %2").arg(c.name, lines.join(u'|'))));
            for (const QString& line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= c.width + 0.5, c.name);
        }
        QCOMPARE(wrappedLines(QString(), font, 100, 2), QStringList());
    }
};

RIRAZOVAR_QT_TEST(WrappedLinesTest)

}  // namespace rirazovar

#include "wrapped_lines_test.moc"
