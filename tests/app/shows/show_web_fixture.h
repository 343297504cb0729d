#pragma once
// What the show window's browser tests share: they run under an X server in memory (the ctest entries
// app_shows_show_window and app_shows_show_page) and skip on the offscreen platform of the area's own run; they
// run scripts in the show page, wait for its promises, and click into it as a user would.
#include <QJsonDocument>
#include <QPoint>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "engine/core/json.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/support/app/page_script.h"

namespace rirazovar::testing {

// What a promise of the page resolves to, as a document ({"error": …} when it rejects, null when it
// does not settle in time).
inline JSON settle(QWebEnginePage& page, const QString& expression, int milliseconds = 60000)
{
    static int next = 0;
    const QString name = QStringLiteral("__settled%1").arg(++next);
    evaluate(page, QStringLiteral("window.%1 = undefined; Promise.resolve().then(() => %2).then("
                                  "value => { window.%1 = JSON.stringify({value: value === undefined ? null : value}); },"
                                  "error => { window.%1 = JSON.stringify({error: String(error)}); }); 0")
                       .arg(name, expression));
    QString text;
    if (!QTest::qWaitFor([&] { return !(text = evaluate(page, "window." + name + " ?? ''").toString()).isEmpty(); },
                         milliseconds)) {
        qWarning("The page did not settle: %s", qPrintable(expression));
        return JSON();
    }
    const JSON answer = JSON::parse(text.toStdString());
    if (const JSON* error = answer.find("error"))
        return JSON::object({{"error", *error}});
    return *answer.find("value");
}

// A user's click at a point of the page (in its CSS pixels, the view drawing at ratio 1).
inline void click(QWebEngineView& view, QPoint point)
{
    QWidget* target = view.focusProxy() != nullptr ? view.focusProxy() : &view;
    QTest::mouseMove(target, point);
    QTest::qWait(50);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
}

// Waits until the page's root element has the class ("ready", "failed"); a page still coming has none.
inline bool reaches(QWebEnginePage& page, const QString& state, int milliseconds = 60000)
{
    return QTest::qWaitFor([&] {
        return evaluate(page, "document.documentElement?.classList.contains('" + state + "') ?? false").toBool();
    }, milliseconds);
}

}  // namespace rirazovar::testing
