#include "engine/print/pdf_writer.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/utf8.h"
#include "engine/imaging/deflate.h"

namespace rirazovar::PrinterPDF {

namespace {

// "%PDF-1.3" and a comment of four two-byte UTF-8 letters (â ã Ï Ó) that marks the file as binary.
constexpr std::string_view header = "%PDF-1.3\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n";

// A file written front to back through one buffer, counting the bytes written so far: the offsets
// of the cross-reference table. Large blocks (a stream's data) bypass the buffer.
class FileOutput {
public:
    explicit FileOutput(const std::filesystem::path& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        if (fd_ < 0)
            fail("cannot create the PDF file", errno);
        buffer_.reserve(capacity);
    }
    ~FileOutput()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    [[nodiscard]] std::uint64_t offset() const { return offset_; }

    void append(std::string_view text) { append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
    void append(std::span<const std::uint8_t> bytes) { append(bytes.data(), bytes.size()); }

    // The remaining bytes reach the disk before the caller gives the file its final name.
    void finish()
    {
        flush();
        if (::fsync(fd_) != 0)
            fail("cannot write the PDF file", errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail("cannot write the PDF file", errno);
    }

private:
    static constexpr std::size_t capacity = std::size_t{1} << 20;

    void append(const std::uint8_t* bytes, std::size_t count)
    {
        offset_ += count;
        if (buffer_.size() + count <= capacity) {
            buffer_.insert(buffer_.end(), bytes, bytes + count);
            return;
        }
        flush();
        if (count < capacity)
            buffer_.insert(buffer_.end(), bytes, bytes + count);
        else
            writeAll(bytes, count);
    }

    void flush()
    {
        writeAll(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    void writeAll(const std::uint8_t* bytes, std::size_t count)
    {
        if (const int error = rirazovar::writeAll(fd_, {bytes, count}))
            fail("cannot write the PDF file", error);
    }

    [[noreturn]] void fail(const char* what, int error) const { throw fileSystemError(what, path_, error); }

    std::filesystem::path path_;
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t offset_ = 0;
};

[[noreturn]] void compressionFailed()
{
    throw EngineError(localized("Compression failed."));
}

}  // namespace

std::int64_t ObjectTable::reserve()
{
    return next_++;
}

void ObjectTable::set(std::int64_t number, std::string text)
{
    objects_[number] = Body{std::move(text), {}, false};
}

std::int64_t ObjectTable::addStream(std::vector<std::uint8_t> data, std::string_view dictionary)
{
    const std::int64_t number = reserve();
    std::string text = "<< ";
    text.append(dictionary).append(" /Length ").append(std::to_string(data.size())).append(" >>\nstream\n");
    objects_[number] = Body{std::move(text), std::move(data), true};
    return number;
}

void ObjectTable::write(const std::filesystem::path& path, std::int64_t root, std::int64_t info) const
{
    // Drawn before the file is opened, so a failing random source leaves an existing file alone.
    const std::string identifier = randomHex(16);

    FileOutput file(path);
    file.append(header);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(std::max<std::int64_t>(next_ - 1, 0)));
    for (std::int64_t number = 1; number < next_; ++number) {
        offsets.push_back(file.offset());
        file.append(std::to_string(number));
        file.append(" 0 obj\n");
        if (const auto found = objects_.find(number); found != objects_.end()) {
            file.append(found->second.text);
            if (found->second.stream) {
                file.append(found->second.data);
                file.append("\nendstream");
            }
        } else {
            file.append("null");
        }
        file.append("\nendobj\n");
    }

    const std::uint64_t crossReference = file.offset();
    const std::string size = std::to_string(next_);
    file.append("xref\n0 " + size + "\n");
    file.append("0000000000 65535 f \n");
    for (const std::uint64_t offset : offsets) {
        char entry[32];
        const int length = std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                                         static_cast<unsigned long long>(offset));
        file.append(std::string_view(entry, static_cast<std::size_t>(length)));
    }
    file.append("trailer\n<< /Size " + size + " /Root " + std::to_string(root) + " 0 R /Info " +
                std::to_string(info) + " 0 R /ID [<" + identifier + "> <" + identifier + ">] >>\nstartxref\n" +
                std::to_string(crossReference) + "\n%%EOF\n");
    file.finish();
}

std::vector<std::uint8_t> zlib(std::span<const std::uint8_t> bytes, int level)
{
    if (level < 0 || level > Deflate::maxLevel)
        compressionFailed();
    // The DEFLATE data must fit n + n/100 + 1024 bytes, between the two header and four checksum bytes.
    const std::size_t room = bytes.size() + bytes.size() / 100 + 1024;
    std::vector<std::uint8_t> output;
    try {
        output = Deflate::raw(bytes, {.level = level}, 2);
    } catch (const std::runtime_error&) {
        compressionFailed();
    }
    const std::size_t written = output.size() - 2;
    if (written == 0 || written > room)
        compressionFailed();
    output[0] = 0x78;
    output[1] = 0x9C;
    const std::uint32_t checksum = isal_adler32(1, bytes.data(), bytes.size());
    for (const int shift : {24, 16, 8, 0})
        output.push_back(static_cast<std::uint8_t>(checksum >> shift));
    // The room was sized for incompressible input and its pages are all touched: a table holding many
    // streams must not keep that much memory per stream.
    output.shrink_to_fit();
    return output;
}

std::string pdfDate(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Flooring keeps the time of day non-negative for instants before 1970.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    char text[40];
    const int length = std::snprintf(text, sizeof text, "D:%04d%02u%02u%02d%02d%02dZ", static_cast<int>(date.year()),
                                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                     static_cast<int>(clock.hours().count()),
                                     static_cast<int>(clock.minutes().count()),
                                     static_cast<int>(clock.seconds().count()));
    return std::string(text, static_cast<std::size_t>(length));
}

std::string pdfText(std::string_view text)
{
    std::string output;
    if (UTF8::isASCII(text)) {
        // Only these three are special inside a literal string; line breaks and control characters
        // stand as they are.
        output.reserve(text.size() + 2);
        output += '(';
        for (const char c : text) {
            if (c == '\\' || c == '(' || c == ')')
                output += '\\';
            output += c;
        }
        output += ')';
        return output;
    }
    output = "<FEFF";
    const auto appendUnit = [&output](unsigned unit) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", unit);
        output.append(digits, 4);
    };
    for (std::size_t index = 0; index < text.size();) {
        const char32_t scalar = UTF8::decode(text, index);
        if (scalar >= 0x10000) {
            const auto offset = static_cast<unsigned>(scalar - 0x10000);
            appendUnit(0xD800 + (offset >> 10));
            appendUnit(0xDC00 + (offset & 0x3FF));
        } else {
            appendUnit(static_cast<unsigned>(scalar));
        }
    }
    output += '>';
    return output;
}

}  // namespace rirazovar::PrinterPDF
