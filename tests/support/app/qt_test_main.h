#pragma once
// The QtTest programs of the application: every test class of a program registers itself, and the one
// main runs them all on the offscreen platform, with the resources of this build tree.
//
//     namespace rirazovar {
//     class StudioPrefsTest : public QObject { Q_OBJECT private slots: void … };
//     RIRAZOVAR_QT_TEST(StudioPrefsTest)
//     }
//     #include "studio_prefs_test.moc"
//
// `app_base_tests` runs every class; `app_base_tests StudioPrefsTest [QtTest options]` runs one.
#include <QObject>
#include <QString>
#include <QtTest/qtestcase.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace rirazovar::testing {

bool registerQtTest(const char* name, std::function<std::unique_ptr<QObject>()> make);

}  // namespace rirazovar::testing

// How QCOMPARE prints paths and optional texts when they differ.
namespace std::filesystem {
inline char* toString(const path& value) { return qstrdup(value.c_str()); }
}  // namespace std::filesystem
namespace std {
inline char* toString(const optional<QString>& value)
{
    return value ? QTest::toString(*value) : qstrdup("none");
}
}  // namespace std

#define RIRAZOVAR_QT_TEST(Class)                                                                      \
    namespace {                                                                                       \
    [[maybe_unused]] const bool registered##Class =                                                   \
        ::rirazovar::testing::registerQtTest(#Class, [] { return std::unique_ptr<QObject>(new Class); }); \
    }
