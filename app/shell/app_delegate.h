#pragma once
// The steps the application runs when launch begins, when it completes and when the process ends.
// Holds no state.
namespace rirazovar {

class StudioViews;

class AppDelegate {
public:
    // Before the window has content: fonts, the studio's views, the self-test switches, the one-time
    // migration.
    void applicationWillFinishLaunching();
    // The views the areas above the studio give every studio window: the design controls, the design
    // ideas sheet and the Photos tab.
    static void registerStudioViews(StudioViews& views);
    // With the window up: the photo cache's folder, notifications, updates, diagnostics, then the model.
    void applicationDidFinishLaunching();
    // Closing the one window ends the application.
    [[nodiscard]] bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // As the event loop ends: the model stops its running work, and the photo cache closes its files.
    void applicationWillTerminate();
};

}  // namespace rirazovar
