#pragma once
// The one PDF writer of both print files: callers compose the text of every object, the table numbers
// them, frames streams and lays them out as a classic PDF 1.3 file with a cross-reference table.
// Beside it the three encoders of object contents: Flate with the zlib frame, PDF dates and PDF text.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar::PrinterPDF {

// The objects of one PDF file being built; a plain value owned by one export on one thread.
// Object numbers start at 1, every object has generation 0.
class ObjectTable {
public:
    // The next free number, taken now so that other objects can refer to it before its body exists.
    // A number never given a body is written as the object "null".
    std::int64_t reserve();
    // The body of an object: exactly the text between its "N 0 obj" and "endobj" lines, such as a
    // dictionary from "<<" to ">>". Replaces an earlier body. A number that was never handed out is
    // kept but not written.
    void set(std::int64_t number, std::string text);
    // A stream object under a new number: "<< dictionary /Length n >>", then the data unchanged between
    // the stream keywords. The dictionary holds the stream's own entries without brackets or length; a
    // caller naming a filter has already encoded the data with it.
    std::int64_t addStream(std::vector<std::uint8_t> data, std::string_view dictionary);

    // Writes the whole file to the path, replacing any file there, naming the catalog and the document
    // information dictionary in the trailer. The bytes stream through a buffer with their offsets
    // counted on the way, so the file never exists twice in memory; callers write under a temporary
    // name and replace, since a failure leaves a partial file behind. Throws the file system's errors
    // (std::filesystem::filesystem_error). The table is unchanged, so it may be written again.
    void write(const std::filesystem::path& path, std::int64_t root, std::int64_t info) const;

    // The number reserve() gives next; a new table starts at 1.
    [[nodiscard]] std::int64_t next() const { return next_; }

private:
    struct Body {
        std::string text;                // a plain object, or a stream's dictionary and "stream" line
        std::vector<std::uint8_t> data;  // a stream's data, followed in the file by "\nendstream"
        bool stream = false;
    };

    std::map<std::int64_t, Body> objects_;
    std::int64_t next_ = 1;
};

// The DEFLATE level of zlib(), igzip's effort 0 to 3. The frame says "default level" whatever is
// chosen here; only size and time of the printer PDF's strips decide it. On the press separation of a
// print of photographs, predicted, level 1 with the whole window writes 2 % fewer bytes than zlib's own
// level 4 did, in an eighth of its time (bench/printer_pdf_bench.cpp).
inline constexpr int flateLevel = 1;

// The input as a zlib stream for "/Filter /FlateDecode": the fixed header 78 9C, raw DEFLATE by igzip
// at the level, and the Adler-32 of the input, big-endian. Throws EngineError "Compression failed." for
// a level outside 0…3, when the encoder fails or its output outgrows n + n/100 + 1024 bytes.
[[nodiscard]] std::vector<std::uint8_t> zlib(std::span<const std::uint8_t> bytes, int level = flateLevel);

// "D:20240305070809Z": the instant's calendar date and time of day in UTC, whole seconds.
[[nodiscard]] std::string pdfDate(std::chrono::system_clock::time_point time);

// The text as a PDF string object: a literal "(…)" with backslash and parentheses escaped when every
// UTF-8 byte is ASCII, else "<FEFF…>", UTF-16BE with the byte-order mark in upper-case hexadecimal.
[[nodiscard]] std::string pdfText(std::string_view text);

}  // namespace rirazovar::PrinterPDF
