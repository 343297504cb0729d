#include "engine/core/private_temporary.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// An environment value that names an absolute path; relative ones are ignored, as the XDG rules say.
const char* absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

fs::path cacheHome()
{
    if (const char* cache = absoluteVariable("XDG_CACHE_HOME"))
        return cache;
    if (const char* home = absoluteVariable("HOME"))
        return fs::path(home) / ".cache";
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir) / ".cache";
    fail("no cache folder for private temporary files", fs::path(), ENOENT);
}

}  // namespace

fs::path privateTemporaryFolder()
{
    const fs::path folder = cacheHome() / "Rirazovar" / "tmp";
    fs::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        fail("cannot make the private temporary folder", folder, errno);

    // Whatever lies there is judged by itself, never through a link.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail("the private temporary folder is no folder of its own", folder, errno == ELOOP ? ENOTDIR : errno);
    struct stat status {};
    const int statError = ::fstat(fd, &status) == 0 ? 0 : errno;
    ::close(fd);
    if (statError != 0)
        fail("cannot read the private temporary folder", folder, statError);
    if (status.st_uid != ::geteuid())
        fail("the private temporary folder belongs to another user", folder, EPERM);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fail("the private temporary folder is open to other users", folder, EPERM);
    return folder;
}

fs::path newPrivateTemporaryFolder(std::string_view prefix)
{
    std::string pattern = (privateTemporaryFolder() / prefix).string();
    pattern += "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("cannot make a private temporary folder", pattern, errno);
    return pattern;
}

}  // namespace rirazovar
