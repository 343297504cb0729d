#pragma once
// Scripts in a web page under test: the value of the script's last expression, once the page has run it.
// A page that does not run it within the time leaves a warning and an invalid value.
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <memory>

namespace rirazovar::testing {

inline QVariant evaluate(QWebEnginePage& page, const QString& script, int milliseconds = 20000)
{
    // The answer may come after the wait has given up (at the latest when the page goes), so it lands in
    // a place of its own rather than in this frame.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    page.runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, milliseconds))
        qWarning("The page did not run: %s", qPrintable(script));
    return answer->value;
}

}  // namespace rirazovar::testing
