#pragma once
// The application-wide model: what the window shows (the first-run flow while no project is open, else
// the open project), recent projects, the maker. Lives on the GUI thread.
//
// Comes with "Projects open: the application model, recent projects and the menu bar": until then it stays
// in its no-project phase and start() and willTerminate() do nothing.
#include <QObject>

namespace rirazovar {

class StudioModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
public:
    enum class Phase { noProject };
    Q_ENUM(Phase)

    // The one model, made on first use and kept for the life of the process.
    [[nodiscard]] static StudioModel& shared();

    [[nodiscard]] Phase phase() const { return phase_; }

    // Once, when launch completes: opens the project named at start or the last one, or stays without one.
    void start();
    // When the application ends: stops the running build and the open project's print worker.
    void willTerminate();

signals:
    void phaseChanged();

private:
    StudioModel() = default;

    Phase phase_ = Phase::noProject;
};

}  // namespace rirazovar
