#pragma once
// The one road by which files chosen or dropped by hand reach a project: the session's file import,
// which expands folders and archives, copies photos among the uploads to review and videos into the
// project's videos, and does nothing while the project cannot be edited.
#include <filesystem>
#include <functional>
#include <vector>

namespace rirazovar {

class StudioSession;

using FileImport = std::function<void(StudioSession& session, const std::vector<std::filesystem::path>& items)>;

// StudioSession::importFiles with the items in the order given.
[[nodiscard]] FileImport sessionFileImport();

}  // namespace rirazovar
