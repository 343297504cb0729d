#pragma once
// The printer PDF of a print in one flat colour, object for object as the exporter lays it out, kept
// as texts and bytes that a test changes before writing it through the object table. Strips, profile
// and content are compressed the way the exporter does it, so an unchanged file passes the preflight.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/print/page_geometry.h"

namespace rirazovar::testing {

// The press profile of this build's assets, and its bytes.
[[nodiscard]] std::filesystem::path pressProfilePath();
[[nodiscard]] const std::vector<std::uint8_t>& pressProfile();

class FlatPrinterPDF {
public:
    struct Object {
        std::string text;                // a plain object's body, or a stream's dictionary entries
        std::vector<std::uint8_t> data;  // a stream's data as stored
        bool stream = false;
    };

    // The page for the paper in one orientation: every pixel of the print in the ink (C, M, Y, K),
    // the bleed filled with 0 0 0 0.2 (51 of 255 in black), the press profile embedded.
    explicit FlatPrinterPDF(std::string paper = "A3", bool portrait = true,
                            std::array<std::uint8_t, 4> ink = {40, 30, 20, 10});

    std::string paper;
    bool portrait = true;
    std::array<std::uint8_t, 4> ink;
    std::int64_t width = 0, height = 0;  // of the print, in pixels at 300 ppi
    PrinterPDF::PageGeometry geometry;

    // Written into the profile's stream and the content stream, compressed, when the file is written.
    std::vector<std::uint8_t> profile;
    std::vector<std::string> content;  // lines: the bleed's fill, one per strip, the marks' lines
    // Object n at index n − 1.
    std::vector<Object> objects;

    // Object numbers as the exporter gives them.
    [[nodiscard]] std::int64_t strips() const { return strips_; }
    [[nodiscard]] std::int64_t strip(std::int64_t index) const { return index + 1; }
    [[nodiscard]] std::int64_t colourSpace() const { return strips_ + 2; }
    [[nodiscard]] std::int64_t profileStream() const { return strips_ + 3; }
    [[nodiscard]] std::int64_t intent() const { return strips_ + 4; }
    [[nodiscard]] std::int64_t contents() const { return strips_ + 5; }
    [[nodiscard]] std::int64_t pages() const { return strips_ + 6; }
    [[nodiscard]] std::int64_t page() const { return strips_ + 7; }
    [[nodiscard]] std::int64_t catalog() const { return strips_ + 8; }
    [[nodiscard]] std::int64_t info() const { return strips_ + 9; }

    // Indices into `content`.
    [[nodiscard]] std::size_t stripLine(std::int64_t index) const { return 1 + static_cast<std::size_t>(index); }
    [[nodiscard]] std::size_t markLine(std::size_t mark) const { return 2 + static_cast<std::size_t>(strips_) + mark; }

    [[nodiscard]] Object& object(std::int64_t number) { return objects.at(static_cast<std::size_t>(number - 1)); }
    [[nodiscard]] std::string& text(std::int64_t number) { return object(number).text; }
    // A further object after the others; returns its number.
    std::int64_t add(Object object);

    // The rows of a strip and its pixels in the flat ink.
    [[nodiscard]] std::int64_t stripRows(std::int64_t index) const;
    [[nodiscard]] std::vector<std::uint8_t> stripPixels(std::int64_t index) const;
    // Stores these C, M, Y, K pixels (whole rows of the print's width) as the strip's data, predicted
    // and compressed as the exporter does it. The strip's dictionary is left as it is.
    void setStripPixels(std::int64_t index, std::span<const std::uint8_t> cmyk);

    // The content line of a crop mark from one point to another.
    [[nodiscard]] static std::string markLine(PrinterPDF::Point from, PrinterPDF::Point to);

    // Writes every object through the object table, the catalog as the root.
    void write(const std::filesystem::path& path) const;

private:
    std::int64_t strips_ = 0;
};

// A file of the object writer read back through its cross-reference table: every body the writer puts
// out is one line, and a stream's data follows its dictionary line.
struct PdfObject {
    std::string text;                // a plain object's body, or a stream's dictionary line
    std::vector<std::uint8_t> data;  // a stream's data as stored
    bool stream = false;
};
struct PdfFile {
    std::map<std::int64_t, PdfObject> objects;
    std::string trailer;
};
[[nodiscard]] PdfFile readPdf(const std::filesystem::path& path);

// A file's text (or its trailer) with both copies of the document identifier replaced by "ID", after
// checking that they are one value of 32 lower-case hexadecimal digits; the value into identifier.
[[nodiscard]] std::string withoutIdentifier(const std::string& file, std::string* identifier = nullptr);

// A zlib stream inflated; the test fails when it does not end where the data ends.
[[nodiscard]] std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& data);

// C, M, Y, K rows of `width` pixels with the horizontal predictor undone.
[[nodiscard]] std::vector<std::uint8_t> unpredicted(std::vector<std::uint8_t> bytes, std::int64_t width);

// The lines of a content stream, which must end with a line break.
[[nodiscard]] std::vector<std::string> lines(const std::vector<std::uint8_t>& content);

// "%.9f", as numbers of boxes and content are written.
[[nodiscard]] std::string fixed9(double value);

// Replaces the one occurrence of `from` in the text; the test fails when it is missing.
void replaceOnce(std::string& text, std::string_view from, std::string_view to);

}  // namespace rirazovar::testing
