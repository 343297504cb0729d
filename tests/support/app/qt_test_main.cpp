#include "tests/support/app/qt_test_main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <map>
#include <string>

namespace rirazovar::testing {

namespace {

std::map<std::string, std::function<std::unique_ptr<QObject>()>>& registry()
{
    static std::map<std::string, std::function<std::unique_ptr<QObject>()>> tests;
    return tests;
}

}  // namespace

bool registerQtTest(const char* name, std::function<std::unique_ptr<QObject>()> make)
{
    registry().emplace(name, std::move(make));
    return true;
}

}  // namespace rirazovar::testing

int main(int argc, char** argv)
{
    // Windows are drawn offscreen, and the program reads the resources of this build tree, whether
    // ctest starts it or a developer does.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("RIRAZOVAR_CONTENTS_DIR", RIRAZOVAR_BUILD_DIR, 0);
    // Qt wants a private runtime folder (0700) and complains without one.
    const QTemporaryDir runtimeFolder;
    setenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit().constData(), 0);
    QApplication application(argc, argv);

    QStringList arguments = application.arguments();
    std::string only;
    if (arguments.size() > 1 && rirazovar::testing::registry().count(arguments[1].toStdString()) != 0) {
        only = arguments[1].toStdString();
        arguments.removeAt(1);
    }
    int failed = 0;
    for (const auto& [name, make] : rirazovar::testing::registry()) {
        if (!only.empty() && name != only)
            continue;
        const auto test = make();
        if (QTest::qExec(test.get(), arguments) != 0)
            ++failed;
    }
    return failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
