#include "app/feedback/diagnostics_collector.h"

#include <QThreadPool>
#include <QTimer>

#include "app/base/app_folders.h"
#include "app/feedback/build_facts.h"
#include "engine/feedback/crash_recorder.h"

namespace rirazovar {

DiagnosticsCollector::Options DiagnosticsCollector::Options::application()
{
    return Options{appSupportFolder("Diagnostics"), buildVersion().value_or("?")};
}

DiagnosticsCollector::DiagnosticsCollector(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), saving_(std::make_shared<Saving>(Diagnostics(options_.folder)))
{
}

DiagnosticsCollector::~DiagnosticsCollector() = default;

DiagnosticsCollector& DiagnosticsCollector::shared()
{
    static auto* collector = new DiagnosticsCollector(Options::application());
    return *collector;
}

void DiagnosticsCollector::Saving::save(const std::vector<DiagnosticPayload>& payloads)
{
    const std::scoped_lock guard(lock);
    diagnostics.save(payloads);
}

void DiagnosticsCollector::start()
{
    if (started())
        return;
    if (options_.recordCrashes) {
        // The records of this run's own file are never collected: it holds them until it ends.
        (void)CrashRecorder::install(options_.folder, options_.appVersion);
        QThreadPool::globalInstance()->start([saving = saving_, folder = options_.folder] {
            saving->save(CrashRecorder::collect(folder));
        });
    }
    watchdog_ = std::make_unique<HangWatchdog>(
        [saving = saving_, version = options_.appVersion](const HangWatchdog::Hang& hang) {
            saving->save({HangWatchdog::payload(hang, version)});
        },
        options_.hangThreshold);
    heartbeat_ = new QTimer(this);
    heartbeat_->setInterval(watchdog_->beatInterval());
    connect(heartbeat_, &QTimer::timeout, this, [this] { watchdog_->heartbeat(); });
    heartbeat_->start();
    watchdog_->heartbeat();
}

}  // namespace rirazovar
