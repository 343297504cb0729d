#pragma once
// An exporter of the show video that the test drives: it records what it was made with and asked for,
// reports the progress the test hands it, and ends when the test says how. Like the real one it ends
// only by itself: cancel() sets its flag, and the test then stops it (or lets it finish, as a cancel
// that comes while the music is mixed in does).
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/shows/export_run.h"
#include "engine/core/engine_error.h"

namespace rirazovar::testing {

class FakeExporters {
public:
    // What one exporter was made with and told.
    struct Record {
        std::filesystem::path project;
        ShowVideo::Options options;
        std::optional<std::filesystem::path> to;
        bool cancelled = false;
        ExportRun::Exporter::Progress progress;
        ExportRun::Exporter::Done done;
        bool ended = false;
    };

    // The maker the run takes.
    [[nodiscard]] ExportRun::MakeExporter maker()
    {
        return [this](const std::filesystem::path& project, const ShowVideo::Options& options) {
            records.push_back(std::make_shared<Record>(Record{project, options, {}, false, {}, {}, false}));
            return std::make_unique<Fake>(records.back());
        };
    }

    [[nodiscard]] Record& last() const { return *records.back(); }
    [[nodiscard]] bool made() const { return !records.empty(); }

    void report(const ShowVideo::Progress& progress) const { last().progress(progress); }
    void finish() const { end(nullptr); }
    void fail(const std::exception_ptr& failure) const { end(failure); }
    void stop() const { end(std::make_exception_ptr(CancellationError())); }

    std::vector<std::shared_ptr<Record>> records;

private:
    class Fake final : public ExportRun::Exporter {
    public:
        explicit Fake(std::shared_ptr<Record> record) : record_(std::move(record)) {}
        void exportVideo(const std::filesystem::path& to, Progress progress, Done done) override
        {
            record_->to = to;
            record_->progress = std::move(progress);
            record_->done = std::move(done);
        }
        void cancel() override { record_->cancelled = true; }

    private:
        std::shared_ptr<Record> record_;
    };

    void end(const std::exception_ptr& failure) const
    {
        Record& record = last();
        record.ended = true;
        record.done(failure);
    }
};

}  // namespace rirazovar::testing
