#pragma once
// Scripts in a web page under test: the value of the script's last expression, once the page has run it.
// A page that does not run it within the time leaves a warning and an invalid value.
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

namespace rirazovar::testing {

inline QVariant evaluate(QWebEnginePage& page, const QString& script, int milliseconds = 20000)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, milliseconds))
        qWarning("The page did not run: %s", qPrintable(script));
    return result;
}

}  // namespace rirazovar::testing
