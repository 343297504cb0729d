#pragma once
// The page of the printer PDF: the 300 ppi RGB print separated into press CMYK held to the total ink
// limit, in image strips stored losslessly with the horizontal predictor, over a bleed in the poster's
// background colour, with crop marks in the registration colour and the press profile as the PDF/X
// output intent. All of it goes into one object table, which the writer then puts out.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/print/cmyk_converter.h"
#include "engine/print/pdf_writer.h"

namespace rirazovar::PrinterPDF {

// Scales down the cyan, magenta and yellow of every C, M, Y, K pixel whose four values add up to more
// than inkLimit, keeping its black, so that it adds up to inkLimit at most. The byte count is a
// multiple of 4. Returns the number of pixels changed.
std::int64_t limitInk(std::span<std::uint8_t> cmyk);

// The horizontal predictor (PDF predictor 2) for four 8-bit colours over the first `rows` rows of
// `width` pixels: each byte after a row's first pixel less the same colour of the pixel before it,
// modulo 256. Bytes after the last row are kept.
[[nodiscard]] std::vector<std::uint8_t> predict(std::span<const std::uint8_t> cmyk, std::int64_t width,
                                                std::int64_t rows);

// A number of a page's content or boxes: fixed point with nine decimals, as "%.9f" writes it in the C
// locale, whatever locale the process runs in.
[[nodiscard]] std::string pdfNumber(double value);

// "[x0 y0 x1 y1]", each number with nine decimals.
[[nodiscard]] std::string pdfBox(double x0, double y0, double x1, double y1);

// The poster's background "#rrggbb" as the bytes R, G, B: the text after its first character read as
// a hexadecimal number of 32 bits, red in bits 16 to 23; black when it does not read as one.
[[nodiscard]] std::array<std::uint8_t, 3> backgroundRGB(std::string_view colour);

// What the document step hands on to the writer.
struct DocumentObjects {
    std::int64_t inkLimitedPixels = 0;  // summed over the image strips
    std::int64_t catalog = 0;           // the root of the file
    std::int64_t info = 0;              // the document information dictionary
};

// What the page is made of: the layout (for its colours), the print's rows (the paper's size at
// 300 ppi, none read yet) with the converter made for its profile, the paper and orientation, the
// poster's file-name slug (its title), the one PDF date of the export and the press profile's bytes.
struct DocumentSource {
    const JSON& layout;
    ImageFiles::RawRows& print;
    const CMYKConverter& converter;
    std::string_view paper;
    bool portrait = true;
    std::string_view slug;
    std::string_view date;
    std::span<const std::uint8_t> profileData;
};

// Fills the table with the page's objects: the image strips (top first), the registration colour's
// tint function and colour space, the profile, the output intent, the content stream, the page tree,
// the page, the catalog and the information dictionary, in this order of numbers. The print's rows
// are read strip by strip, and the strips converted, limited, predicted and compressed on the threads
// of the current task arena, a few at a time; they enter the table in order, so the objects are those
// of a run on one thread. `progress` gets one text per strip, in strip order, on whichever of those
// threads finished it. Throws the errors of reading the print (ImageFiles::ReadError), of the
// converter and of the compression; the table is then to be abandoned.
DocumentObjects buildDocument(const DocumentSource& source, const std::function<void(const std::string&)>& progress,
                              ObjectTable& table);

}  // namespace rirazovar::PrinterPDF
