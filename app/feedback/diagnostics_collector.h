#pragma once
// The application's own crash and hang records, kept in the diagnostics folder for the problem report.
// Started once at launch: the crash records earlier runs left become diagnostics files (off the GUI
// thread), the crash recorder is installed for this run, and the GUI thread's event loop beats for a hang
// watchdog, whose hangs become diagnostics files as soon as the loop turns again. Nothing is ever shown
// or sent, and every failure is silent. One for the process; lives on the GUI thread.
#include <QObject>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/feedback/diagnostics.h"
#include "engine/feedback/hang_watchdog.h"

class QTimer;

namespace rirazovar {

class DiagnosticsCollector : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path folder;
        std::string appVersion;
        std::chrono::milliseconds hangThreshold = HangWatchdog::hangThreshold;
        // Tests watch for hangs in their own process without taking over its fatal signals.
        bool recordCrashes = true;

        // The folder "Diagnostics" among the application's data, and this build's version ("?" unknown).
        [[nodiscard]] static Options application();
    };

    explicit DiagnosticsCollector(Options options, QObject* parent = nullptr);
    ~DiagnosticsCollector() override;

    // The application's, made on first use.
    [[nodiscard]] static DiagnosticsCollector& shared();

    [[nodiscard]] Diagnostics diagnostics() const { return Diagnostics(options_.folder); }
    [[nodiscard]] bool started() const { return watchdog_ != nullptr; }

    // Starts collecting; later calls do nothing.
    void start();

private:
    // Saves (and prunes) one save at a time: the earlier runs' crashes and this run's hangs arrive on two
    // threads.
    struct Saving {
        explicit Saving(Diagnostics into) : diagnostics(std::move(into)) {}
        std::mutex lock;
        Diagnostics diagnostics;
        void save(const std::vector<DiagnosticPayload>& payloads);
    };

    Options options_;
    std::shared_ptr<Saving> saving_;
    std::unique_ptr<HangWatchdog> watchdog_;
    QTimer* heartbeat_ = nullptr;
};

}  // namespace rirazovar
