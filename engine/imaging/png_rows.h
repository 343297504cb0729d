#pragma once
// A print-size PNG decoded a few rows at a time, top to bottom, straight from its file: the image data
// inflated by ISA-L's igzip and each row's filter undone as it comes, so that neither the file nor the
// pixels are ever held whole and the rows can be used while the rest still decodes. It takes the PNGs
// the print writer makes and their near kin, 8-bit grey or RGB without interlacing, transparency,
// palette or embedded profile; its rows are those ImageDecoding::decode gives for such a file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace rirazovar::ImageDecoding {

class PngRows {
public:
    // Opens the file and reads the chunks before the image data. Throws DecodeFailure(identify) for
    // anything but a PNG of the kind above whose size keeps within the decoders' bound, and
    // std::filesystem::filesystem_error when the file cannot be opened.
    explicit PngRows(const std::filesystem::path& path);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    [[nodiscard]] std::int64_t width() const;
    [[nodiscard]] std::int64_t height() const;
    [[nodiscard]] int channels() const;  // 1 for grey, 3 for RGB

    // Decodes the next rows, at most `rows` of width × channels bytes each, into out; returns how many
    // (0 once every row is read). The call that reads the last row also reads the image data to their
    // end and checks their Adler-32. Throws DecodeFailure(pixels) for data that do not decode, a chunk
    // whose CRC is wrong, a checksum that does not match, and image data that end early or run on
    // beyond the last row; std::filesystem::filesystem_error when the file cannot be read.
    std::int64_t read(std::uint8_t* out, std::int64_t rows);

    // read in its two halves, for a reader that runs them side by side on different rows (inflating
    // the next rows while the rows before are unfiltered). inflate puts the next rows' image data, at
    // most `rows` of them, still filtered (each row after its filter byte), into `filtered` and returns
    // how many; it throws as read does. unfilter turns such rows into pixels in out. Rows are inflated
    // in order and unfiltered in the same order, each batch once and whole; the two may run on
    // different threads, never two of either at once.
    std::int64_t inflate(std::vector<std::uint8_t>& filtered, std::int64_t rows);
    void unfilter(std::span<const std::uint8_t> filtered, std::uint8_t* out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rirazovar::ImageDecoding
