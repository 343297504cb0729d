#include "app/session/studio_session.h"

#include <exception>
#include <utility>

namespace rirazovar {

StudioSession::StudioSession(std::filesystem::path project, ActionCall runAction, QObject* parent)
    : QObject(parent), runAction(std::move(runAction)), project_(std::move(project))
{
    reload();
}

void StudioSession::setJob(Job job)
{
    if (job_ == job)
        return;
    job_ = std::move(job);
    emit jobChanged();
}

bool StudioSession::hasParentLayout() const
{
    const JSON* parent = layout_.find("parent");
    return parent != nullptr && !parent->asString().value_or(std::string()).empty();
}

void StudioSession::reload()
{
    try {
        JSON layout = JSON::parseFile(project_ / "output" / "current.json");
        if (layout == layout_)
            return;
        layout_ = std::move(layout);
        emit layoutChanged();
    } catch (const std::exception&) {
        // A layout that cannot be read leaves the one read before; the session core tells why.
    }
}

void StudioSession::run(const QString& /*action*/, const JSON& /*payload*/, ActionCompletion completion)
{
    // Comes with "Studio session core: the open project as a model, its one edit entry, downloads and the
    // image cache": the action carried out off the GUI thread, the documents read again.
    if (completion)
        completion(false);
}

}  // namespace rirazovar
