#pragma once
// A write the file system refuses, made on purpose: while a FileSizeLimit lives, this process may not
// make a file longer than the limit, and a write past it fails with EFBIG ("File too large") as a full
// disk fails with ENOSPC. Works for every user, root included, unlike a folder without write access.
#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace rirazovar::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &before_) != 0)
            throw std::runtime_error("cannot read the file size limit");
        // A write past the limit would otherwise end the process with SIGXFSZ.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, before_.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
            throw std::runtime_error("cannot set the file size limit");
    }
    ~FileSizeLimit()
    {
        (void)::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace rirazovar::testing
