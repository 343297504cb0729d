#include "app/shell/gathering_reader.h"

#include <QThreadPool>
#include <system_error>
#include <utility>

#include "app/session/session_tasks.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"

namespace rirazovar {

namespace {

// The readers' threads. A reader mostly waits for its builder, so readers have a pool of their own and
// never hold back Qt's pool, where the previews and the final build run. The pool goes at the process's
// end and waits for its readers then: a builder told to stop removes its folder before the process ends.
QThreadPool& readerThreads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(64);
        return true;
    }();
    static_cast<void>(sized);
    return pool;
}

}  // namespace

GatheringReader::GatheringReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::shared_ptr<GatheringReader> GatheringReader::start(Builder builder, ProjectBuilder::Request request, Clock clock,
                                                        Receiver receiver)
{
    auto reader = std::make_shared<GatheringReader>(request.project);
    auto shared = std::make_shared<Receiver>(std::move(receiver));
    readerThreads().start([reader, builder = std::move(builder), request = std::move(request), clock = std::move(clock),
                           shared]() mutable { reader->read(builder, std::move(request), clock, shared); });
    return reader;
}

void GatheringReader::read(const Builder& builder, ProjectBuilder::Request request, const Clock& clock,
                           const std::shared_ptr<Receiver>& receiver)
{
    End end;
    const bool removeOnCancel = request.removeProjectOnCancel;
    std::optional<ProjectBuilder::Stream> stream;
    end.error = session::failureOf([&] { stream.emplace(builder(std::move(request), clock)); });
    if (stream) {
        {
            const std::lock_guard guard(lock_);
            stream_ = &*stream;
            if (cancelled_)
                stream_->cancel();
        }
        end.error = session::failureOf([&] {
            try {
                while (auto event = stream->next()) {
                    Delivery delivery{std::move(*event), QImage()};
                    const auto* photo = std::get_if<ProjectBuilder::Event::Photo>(&delivery.event.value);
                    if (photo != nullptr && photo->id)
                        delivery.thumbnail = thumbnail(folder_, *photo->id);
                    session::onGuiThread([receiver, delivery = std::move(delivery)] {
                        if (receiver->event)
                            receiver->event(delivery);
                    });
                }
            } catch (const CancellationError&) {
                // The builder stopped on its flag, removing its folder when the request asks it to.
                end.cancelled = true;
                end.folderRemoved = removeOnCancel;
            }
        });
        {
            const std::lock_guard guard(lock_);
            stream_ = nullptr;
        }
        // Waits for the builder's thread: whatever it does as it stops (removing its folder) is done
        // before the GUI thread hears of the end.
        stream.reset();
    }
    // Cancelled after the build's last look at its flag (or before the build began): the folder goes
    // all the same. Nobody else removes a folder while its reader reads, so it is still this one's.
    if (removeOnCancel && !end.folderRemoved && cancelled()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        end.folderRemoved = true;
    }
    session::onGuiThread([self = shared_from_this(), receiver, end]() mutable {
        end.cancelled = end.cancelled || self->cancelled();
        if (receiver->end)
            receiver->end(end);
    });
}

void GatheringReader::cancel()
{
    const std::lock_guard guard(lock_);
    cancelled_ = true;
    if (stream_ != nullptr)
        stream_->cancel();
}

bool GatheringReader::cancelled() const
{
    const std::lock_guard guard(lock_);
    return cancelled_;
}

QImage GatheringReader::thumbnail(const std::filesystem::path& folder, const std::string& id)
{
    const auto file = confinedPath(folder / "data" / "thumbs", id + ".jpg");
    if (!file)
        return {};
    QImage image;
    if (!image.load(QString::fromStdString(file->string())))
        return {};
    return image;
}

bool GatheringReader::waitForAll(int milliseconds) { return readerThreads().waitForDone(milliseconds); }

}  // namespace rirazovar
