#pragma once
// One open project as the studio sees it: its current layout, what the session is doing (the job), and
// the one road by which every edit reaches the engine.
//
// Comes with "Studio session core: the open project as a model, its one edit entry, downloads and the image
// cache": until then only what the application model and its commands use stands here — made on a
// project folder, the folder, reload(), hasParentLayout(), the job and run(), under the names and
// signatures of that session. Its run() refuses every action.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

// Tests that need the whole session skip while this stands in for it.
#define RIRAZOVAR_STUDIO_SESSION_PLACEHOLDER 1

namespace rirazovar {

class StudioSession : public QObject {
    Q_OBJECT
public:
    // What the session is doing or last did.
    struct Job {
        bool busy = false;              // an edit action runs
        QString message;                // "Ready", "Working…", the engine's progress, "Saved", "Could not finish"
        std::optional<QString> error;   // the last action's error text; none after a success
        std::optional<QString> action;  // the running action's name; none when idle
        friend bool operator==(const Job&, const Job&) = default;
    };

    // One edit action carried out on the project's files, on a worker thread.
    struct ActionRequest {
        ProjectStore store;
        std::filesystem::path assets;
        std::string action;
        JSON payload;
    };
    using ActionCall = std::function<void(const ActionRequest& request, const StudioActions::Progress& progress)>;
    // What run() hands its caller on the GUI thread: true when the action succeeded.
    using ActionCompletion = std::function<void(bool succeeded)>;

    Q_PROPERTY(rirazovar::JSON layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(Job job READ job WRITE setJob NOTIFY jobChanged)

    // Opens the project folder and reads its current layout. Never fails.
    explicit StudioSession(std::filesystem::path project, ActionCall runAction = {}, QObject* parent = nullptr);

    [[nodiscard]] const std::filesystem::path& project() const { return project_; }
    // output/current.json; an empty object until it is read.
    [[nodiscard]] const JSON& layout() const { return layout_; }
    [[nodiscard]] const Job& job() const { return job_; }
    void setJob(Job job);

    // The current layout was made from an earlier one.
    [[nodiscard]] bool hasParentLayout() const;

    // Reads the documents again; a document that cannot be read leaves what was read before.
    void reload();
    // Runs an edit action; returns at once. completion runs on the GUI thread.
    void run(const QString& action, const JSON& payload, ActionCompletion completion = {});

    // The edit actions, replaceable.
    ActionCall runAction;

signals:
    void layoutChanged();
    void jobChanged();

private:
    std::filesystem::path project_;
    JSON layout_ = JSON::object();
    Job job_;
};

}  // namespace rirazovar
