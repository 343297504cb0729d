#include "app/base/failure_text.h"

#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string_view>

#include "app/base/localized.h"

namespace rirazovar {

namespace {

enum class Doing { reading, writing, removing };

// What the failed call tried, from the words of its description ("cannot open the file", "cannot
// create directories"): the part before the error's own message, so that a message such as "Read-only
// file system" never counts.
struct Attempt {
    Doing doing = Doing::reading;
    bool folder = false;
};

Attempt attemptOf(const std::filesystem::filesystem_error& error)
{
    std::string_view what = error.what();
    constexpr std::string_view prefix = "filesystem error: ";
    if (what.starts_with(prefix))
        what.remove_prefix(prefix.size());
    const std::string message = ": " + error.code().message();
    if (const auto end = what.find(message); end != std::string_view::npos)
        what = what.substr(0, end);
    const auto says = [what](std::string_view word) { return what.find(word) != std::string_view::npos; };

    Attempt attempt;
    attempt.folder = says("director") || says("folder") || error.code() == std::errc::directory_not_empty;
    if (says("remove")) {
        attempt.doing = Doing::removing;
    } else {
        constexpr std::array<std::string_view, 13> writing{"write", "creat", "flush", "close", "replace", "rename",
                                                           "store", "keep",  "copy",  "make",  "link",    "resize",
                                                           "permissions"};
        for (const std::string_view word : writing)
            if (says(word))
                attempt.doing = Doing::writing;
    }
    return attempt;
}

QString reasonOf(const std::error_code& code, bool folder)
{
    if (code.category() != std::generic_category() && code.category() != std::system_category())
        return ui::localized("the system reports error %@", {QString::number(code.value())});
    switch (code.value()) {
    case ENOENT: return folder ? ui::localized("no such folder") : ui::localized("no such file");
    case EACCES:
    case EPERM: return ui::localized("access is not allowed");
    case ENOSPC:
    case EDQUOT: return ui::localized("the disk is full");
    case EROFS: return ui::localized("the disk is read-only");
    case EISDIR: return ui::localized("it is a folder");
    case ENOTDIR: return ui::localized("part of its path is not a folder");
    case EEXIST: return ui::localized("it already exists");
    case ENOTEMPTY: return ui::localized("the folder is not empty");
    case ENAMETOOLONG: return ui::localized("its name is too long");
    case EIO: return ui::localized("the disk reported an error");
    case EMFILE:
    case ENFILE: return ui::localized("too many files are open");
    case EBUSY:
    case ETXTBSY: return ui::localized("it is in use");
    case EXDEV: return ui::localized("it lies on another disk");
    case ELOOP: return ui::localized("its path loops through links");
    case ENODEV:
    case ENXIO: return ui::localized("the disk is not connected");
    default: return ui::localized("the system reports error %@", {QString::number(code.value())});
    }
}

}  // namespace

QString systemReason(const std::error_code& code) { return reasonOf(code, false); }

QString fileSystemFailureText(const std::filesystem::filesystem_error& error)
{
    const Attempt attempt = attemptOf(error);
    const QString reason = reasonOf(error.code(), attempt.folder);
    std::filesystem::path path = error.path1();
    if (path.empty())
        return ui::localized("The system refused: %@.", {reason});
    if (!path.has_filename())
        path = path.parent_path();
    const QString name = QString::fromStdString(path.filename().empty() ? path.string() : path.filename().string());
    if (attempt.folder) {
        switch (attempt.doing) {
        case Doing::reading: return ui::localized("The folder “%@” could not be read: %@.", {name, reason});
        case Doing::writing: return ui::localized("The folder “%@” could not be made: %@.", {name, reason});
        case Doing::removing: return ui::localized("The folder “%@” could not be removed: %@.", {name, reason});
        }
    }
    switch (attempt.doing) {
    case Doing::reading: return ui::localized("The file “%@” could not be read: %@.", {name, reason});
    case Doing::writing: return ui::localized("The file “%@” could not be saved: %@.", {name, reason});
    case Doing::removing: return ui::localized("The file “%@” could not be removed: %@.", {name, reason});
    }
    return reason;
}

QString failureText(const std::exception_ptr& failure, const QString& otherwise)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::filesystem::filesystem_error& error) {
        return fileSystemFailureText(error);
    } catch (const std::system_error& error) {
        // The words of other categories (futures, streams) are the library's, not the user's.
        if (error.code().category() != std::generic_category() && error.code().category() != std::system_category())
            return otherwise;
        return ui::localized("The system refused: %@.", {systemReason(error.code())});
    } catch (const std::bad_alloc&) {
        return ui::localized("There is not enough memory to finish this.");
    } catch (const std::logic_error&) {
        // A fault of the program: its description is for its developers.
        return otherwise;
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return otherwise;
    }
}

}  // namespace rirazovar
