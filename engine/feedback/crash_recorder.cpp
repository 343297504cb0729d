#include "engine/feedback/crash_recorder.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>

#include "engine/core/file_contents.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/random_key.h"

namespace rirazovar::CrashRecorder {

namespace fs = std::filesystem;

namespace {

constexpr std::array<int, 5> recordedSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::string_view filePrefix = "crashes-";
constexpr std::string_view fileExtension = ".records";

// --- What the handler works with, all of it made before any signal can come ---
//
// A handler may call only async-signal-safe functions and must not allocate: everything it writes into
// lies here, in static storage, and it talks to the system through write(2), open(2), read(2) and
// clock_gettime(2) alone. backtrace() is safe once it has run before (its first call loads the unwinder).

constexpr std::size_t maxFrames = 64;
constexpr std::size_t moduleNameSize = 64;
constexpr std::size_t alternateStackSize = 64 * 1024;

struct Frame {
    std::uintptr_t address = 0;
    std::uintptr_t offset = 0;
    std::array<char, moduleNameSize> module{};
    std::size_t moduleLength = 0;
    bool resolved = false;
};

int recordFile = -1;
std::array<char, 160> versionLine{};  // "version <text>\n", made at install
std::size_t versionLineLength = 0;
alignas(16) std::array<char, alternateStackSize> alternateStack{};
std::atomic<bool> handling{false};
std::array<void*, maxFrames> returnAddresses{};
std::array<Frame, maxFrames> frames{};
std::array<char, 4096> mapsChunk{};
std::array<char, 8192> recordText{};

// A text built in a fixed buffer; what does not fit is left out.
class FixedText {
public:
    FixedText(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

    void append(const char* text, std::size_t length)
    {
        for (std::size_t k = 0; k < length && size_ < capacity_; ++k)
            data_[size_++] = text[k];
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void appendDecimal(std::int64_t value)
    {
        char digits[24];
        std::size_t count = 0;
        const bool negative = value < 0;
        // Works on the magnitude as unsigned, so that the smallest value has one too.
        std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            append("-", 1);
        while (count > 0)
            append(&digits[--count], 1);
    }
    void appendHex(std::uint64_t value)
    {
        char digits[16];
        std::size_t count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0);
        append("0x", 2);
        while (count > 0)
            append(&digits[--count], 1);
    }

    [[nodiscard]] std::size_t size() const { return size_; }

private:
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Reads /proc/self/maps a piece at a time, character by character, and gives every frame whose address
// lies in a line's range that line's file name (the part after its last "/") and the address's offset
// in the file. "start-end perms offset device inode   path".
class MapsReader {
public:
    void feed(char c)
    {
        if (c == '\n') {
            finishLine();
            *this = MapsReader{};
            return;
        }
        switch (field_) {
        case 0:
            if (c == '-')
                field_ = 1;
            else
                start_ = start_ * 16 + static_cast<std::uintptr_t>(hexDigit(c));
            break;
        case 1:
            if (c == ' ')
                field_ = 2;
            else
                end_ = end_ * 16 + static_cast<std::uintptr_t>(hexDigit(c));
            break;
        case 3:
            if (c == ' ')
                field_ = 4;
            else
                offset_ = offset_ * 16 + static_cast<std::uintptr_t>(hexDigit(c));
            break;
        case 2:
        case 4:
        case 5:
            if (c == ' ')
                ++field_;
            break;
        default:
            // The spaces before the path, then the path: only its last component is kept.
            if (field_ == 6 && c == ' ')
                break;
            field_ = 7;
            if (c == '/')
                nameLength_ = 0;
            else if (nameLength_ < name_.size())
                name_[nameLength_++] = c;
        }
    }

    static std::size_t count;  // the frames to resolve

private:
    void finishLine() const
    {
        for (std::size_t k = 0; k < count; ++k) {
            Frame& frame = frames[k];
            if (frame.resolved || frame.address < start_ || frame.address >= end_)
                continue;
            frame.resolved = true;
            frame.offset = frame.address - start_ + offset_;
            frame.moduleLength = nameLength_;
            for (std::size_t i = 0; i < nameLength_; ++i)
                frame.module[i] = name_[i];
        }
    }

    int field_ = 0;
    std::uintptr_t start_ = 0;
    std::uintptr_t end_ = 0;
    std::uintptr_t offset_ = 0;
    std::array<char, moduleNameSize> name_{};
    std::size_t nameLength_ = 0;
};

std::size_t MapsReader::count = 0;

std::uintptr_t programCounter(const void* context)
{
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return 0;
#endif
}

// The frames from the instruction that faulted outwards: the unwinder passes through the handler and
// the system's return trampoline first, and then names the faulting instruction itself.
void gatherFrames(const void* context)
{
    const int depth = backtrace(returnAddresses.data(), static_cast<int>(returnAddresses.size()));
    const std::uintptr_t faulting = context != nullptr ? programCounter(context) : 0;
    std::size_t first = 0;
    bool found = false;
    for (int k = 0; k < depth && faulting != 0; ++k) {
        if (reinterpret_cast<std::uintptr_t>(returnAddresses[static_cast<std::size_t>(k)]) == faulting) {
            first = static_cast<std::size_t>(k);
            found = true;
            break;
        }
    }
    std::size_t count = 0;
    if (!found && faulting != 0)
        frames[count++].address = faulting;
    for (std::size_t k = first; k < static_cast<std::size_t>(depth) && count < frames.size(); ++k)
        frames[count++].address = reinterpret_cast<std::uintptr_t>(returnAddresses[k]);
    MapsReader::count = count;
}

void resolveModules()
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    MapsReader reader;
    for (;;) {
        const ssize_t read = ::read(maps, mapsChunk.data(), mapsChunk.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        for (ssize_t k = 0; k < read; ++k)
            reader.feed(mapsChunk[static_cast<std::size_t>(k)]);
    }
    reader.feed('\n');
    ::close(maps);
}

void recordCrash(int signal, siginfo_t*, void* context)
{
    // The handler went back to the default action as it was called (SA_RESETHAND). A second signal while
    // a record is being written (another thread failing too) only ends the process.
    const int savedErrno = errno;
    if (!handling.exchange(true)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        gatherFrames(context);
        resolveModules();

        FixedText text(recordText.data(), recordText.size());
        text.append("crash\nsignal ");
        text.appendDecimal(signal);
        text.append("\ntime ");
        text.appendDecimal(now.tv_sec);
        text.append("\n");
        text.append(versionLine.data(), versionLineLength);
        for (std::size_t k = 0; k < MapsReader::count; ++k) {
            const Frame& frame = frames[k];
            text.append("frame ");
            text.appendHex(frame.resolved ? frame.offset : frame.address);
            text.append(" ");
            if (frame.resolved && frame.moduleLength > 0)
                text.append(frame.module.data(), frame.moduleLength);
            else
                text.append("?");
            text.append("\n");
        }
        text.append("end\n");
        (void)writeAll(recordFile, std::span(reinterpret_cast<const std::uint8_t*>(recordText.data()), text.size()));
    }
    errno = savedErrno;
    // Pending until the handler returns (the signal is blocked while it runs), then the default action
    // ends the process; a fault that happens again on return does the same.
    ::raise(signal);
}

// --- Reading records back ---

std::optional<std::int64_t> integer(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::chrono::system_clock::time_point fromSeconds(std::int64_t seconds)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

struct Record {
    std::optional<std::int64_t> signal;
    std::optional<std::int64_t> time;
    std::string version;
    JSON::Array frames;
};

}  // namespace

std::string signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIG" + std::to_string(signal);
    }
}

std::vector<DiagnosticPayload> payloads(std::string_view records)
{
    std::vector<DiagnosticPayload> result;
    std::optional<std::int64_t> started;
    std::optional<Record> record;
    const auto finish = [&] {
        if (!record || !record->signal || !record->time)
            return;
        const int signal = static_cast<int>(*record->signal);
        DiagnosticPayload payload;
        payload.crashes.push_back(JSON::object({{"frames", JSON(std::move(record->frames))},
                                                {"signal", signal},
                                                {"signal_name", signalName(signal)},
                                                {"time", isoTimestamp(fromSeconds(*record->time))}}));
        payload.begin = fromSeconds(started.value_or(*record->time));
        payload.end = fromSeconds(*record->time);
        payload.appVersion = std::move(record->version);
        result.push_back(std::move(payload));
        record.reset();
    };
    while (!records.empty()) {
        const std::size_t newline = records.find('\n');
        const std::string_view line = records.substr(0, newline);
        records = newline == std::string_view::npos ? std::string_view() : records.substr(newline + 1);
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "crash") {
            finish();
            record.emplace();
        } else if (key == "end") {
            finish();
        } else if (key == "started") {
            started = integer(value);
        } else if (record && key == "signal") {
            record->signal = integer(value);
        } else if (record && key == "time") {
            record->time = integer(value);
        } else if (record && key == "version") {
            record->version = std::string(value);
        } else if (record && key == "frame") {
            const std::size_t gap = value.find(' ');
            if (gap != std::string_view::npos)
                record->frames.push_back(JSON::object({{"module", value.substr(gap + 1)}, {"offset", value.substr(0, gap)}}));
        }
    }
    finish();
    return result;
}

bool install(const fs::path& folder, std::string_view appVersion)
{
    static std::mutex lock;
    static bool installed = false;
    const std::scoped_lock guard(lock);
    if (installed)
        return false;

    // The file takes its name only once it is locked: a collection running meanwhile never sees it
    // unlocked.
    int descriptor = -1;
    try {
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        const std::string name = std::string(filePrefix) + randomHexKey();
        const fs::path fresh = folder / (name + ".new");
        descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0)
            return false;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
            ::rename(fresh.c_str(), (folder / (name + std::string(fileExtension))).c_str()) != 0) {
            ::unlink(fresh.c_str());
            ::close(descriptor);
            return false;
        }
    } catch (const std::exception&) {
        // No random name: the program runs without crash records, as the folder's owner intends.
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }

    FixedText header(recordText.data(), recordText.size());
    header.append("started ");
    header.appendDecimal(std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count());
    header.append("\n");
    (void)writeAll(descriptor, std::span(reinterpret_cast<const std::uint8_t*>(recordText.data()), header.size()));

    // The version on one line, as the records read it back.
    FixedText version(versionLine.data(), versionLine.size() - 1);
    version.append("version ");
    for (const char c : appVersion)
        version.append(c == '\n' || c == '\r' ? "?" : std::string_view(&c, 1));
    versionLineLength = version.size();
    versionLine[versionLineLength++] = '\n';
    recordFile = descriptor;

    // The unwinder is loaded now, not in the handler.
    (void)backtrace(returnAddresses.data(), static_cast<int>(returnAddresses.size()));

    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    stack.ss_flags = 0;
    const bool onOwnStack = ::sigaltstack(&stack, nullptr) == 0;

    struct sigaction action{};
    action.sa_sigaction = recordCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | (onOwnStack ? SA_ONSTACK : 0);
    for (const int signal : recordedSignals)
        ::sigaction(signal, &action, nullptr);
    installed = true;
    return true;
}

std::vector<DiagnosticPayload> collect(const fs::path& folder)
{
    std::vector<DiagnosticPayload> result;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& path = entry->path();
        if (!path.filename().native().starts_with(filePrefix) || path.extension() != fileExtension)
            continue;
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // A lock that cannot be had belongs to a program still running.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            try {
                const auto bytes = fileContents(path);
                auto found = payloads(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
                std::move(found.begin(), found.end(), std::back_inserter(result));
                ::unlink(path.c_str());
            } catch (const std::exception&) {
                // Unreadable now: it stays for the next collection.
            }
        }
        ::close(descriptor);
    }
    return result;
}

}  // namespace rirazovar::CrashRecorder
