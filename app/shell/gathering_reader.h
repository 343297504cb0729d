#pragma once
// The reader of one new project's gathering. A thread of its own starts the build, reads its stream
// of events, decodes the thumbnail of every gathered photo, and hands each event, then the end of the
// stream, to the GUI thread. Cancelling tells the builder to stop and returns at once: the builder is
// waited for on the reader's thread, never on the GUI thread. A request that asks for its folder to go
// when cancelled loses it also when the cancel came after the build's last look at its flag. Once the
// folder is gone, neither the builder nor the reader touches its path again: a later gathering may
// have taken the name.
#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/composition/project_builder.h"

namespace rirazovar {

class GatheringReader : public std::enable_shared_from_this<GatheringReader> {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Starts a build and gives its stream: ProjectBuilder::build, or a replacement in tests.
    using Builder = std::function<ProjectBuilder::Stream(ProjectBuilder::Request, Clock)>;

    // One event as the GUI thread receives it; a photo event's thumbnail when it could be read.
    struct Delivery {
        ProjectBuilder::Event event;
        QImage thumbnail;
    };
    // How the stream ended: with a failure's text, cancelled, or (neither) normally; and whether the
    // builder or the reader removed the folder as the gathering stopped.
    struct End {
        std::optional<QString> error;
        bool cancelled = false;
        bool folderRemoved = false;
    };
    // Both run on the GUI thread, in the order the builder spoke; `end` once, last.
    struct Receiver {
        std::function<void(const Delivery&)> event;
        std::function<void(const End&)> end;
    };

    // Starts reading the build of the request on a reader thread. The end counts as cancelled when the
    // reader was cancelled before the GUI thread receives it.
    [[nodiscard]] static std::shared_ptr<GatheringReader> start(Builder builder, ProjectBuilder::Request request,
                                                                Clock clock, Receiver receiver);

    // Tells the build to stop; events it still makes are dropped. From any thread; never waits.
    void cancel();
    [[nodiscard]] bool cancelled() const;

    // The thumbnail of a gathered photo, folder/data/thumbs/<id>.jpg; a null image when the id does not
    // make a plain file name inside that folder or the file cannot be read.
    [[nodiscard]] static QImage thumbnail(const std::filesystem::path& folder, const std::string& id);

    // Waits until every reader has ended, at most `milliseconds` (-1: as long as it takes); true when
    // they have. The application's end waits so for readers whose builders were told to stop.
    static bool waitForAll(int milliseconds = -1);

    // Made by start() only.
    explicit GatheringReader(std::filesystem::path folder);

private:
    void read(const Builder& builder, ProjectBuilder::Request request, const Clock& clock,
              const std::shared_ptr<Receiver>& receiver);

    const std::filesystem::path folder_;
    mutable std::mutex lock_;
    bool cancelled_ = false;
    ProjectBuilder::Stream* stream_ = nullptr;  // while the reader thread reads it
};

}  // namespace rirazovar
