#pragma once
// The steps the application runs when launch begins, when it completes and when the process ends.
// Holds no state.
namespace rirazovar {

class AppDelegate {
public:
    // Before the window has content: fonts, the self-test switches, the one-time migration.
    void applicationWillFinishLaunching();
    // With the window up: the photo cache's folder, notifications, updates, diagnostics, then the model.
    void applicationDidFinishLaunching();
    // Closing the one window ends the application.
    [[nodiscard]] bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // As the event loop ends: the model stops its running work.
    void applicationWillTerminate();
};

}  // namespace rirazovar
