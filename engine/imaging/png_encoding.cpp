#include "engine/imaging/png_encoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <zlib.h>

namespace rirazovar::PngEncoding {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows per strip: strips of about a megabyte keep every core busy, and the cost of starting each strip
// without the previous strip's history stays well under one percent of the file.
constexpr std::size_t stripBytes = std::size_t{1} << 20;

void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one chunk: length, type, data, CRC of type and data.
void putChunk(Bytes& out, std::string_view type, const std::uint8_t* data, std::size_t size)
{
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    if (size > 0)
        out.insert(out.end(), data, data + size);
    const auto crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + size));
    put32(out, static_cast<std::uint32_t>(crc));
}

int paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Filters one row with each of the five PNG filters and keeps the one with the smallest sum of
// absolute signed bytes, the usual heuristic for photographic content. out receives the filter type
// byte and the filtered row.
void filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::size_t pixelBytes,
               std::array<Bytes, 5>& trial, std::uint8_t* out)
{
    std::array<std::uint64_t, 5> cost{};
    for (std::size_t i = 0; i < length; ++i) {
        const int x = row[i];
        const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int b = above ? above[i] : 0;
        const int c = above && i >= pixelBytes ? above[i - pixelBytes] : 0;
        const std::array<std::uint8_t, 5> values{
            static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x - a), static_cast<std::uint8_t>(x - b),
            static_cast<std::uint8_t>(x - ((a + b) >> 1)), static_cast<std::uint8_t>(x - paethPredictor(a, b, c))};
        for (std::size_t f = 0; f < 5; ++f) {
            trial[f][i] = values[f];
            cost[f] += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(values[f])));
        }
    }
    const auto best = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, trial[best].data(), length);
}

struct Strip {
    Bytes deflated;
    uLong adler = 1;
    std::size_t length = 0;  // filtered bytes
};

// Filters rows [first, last) and deflates them as raw deflate blocks ending on a byte boundary; the
// last strip closes the stream.
Strip compressStrip(const PillowImage& image, std::int64_t first, std::int64_t last, int level)
{
    const auto pixels = image.pixels();
    const auto pixelBytes = static_cast<std::size_t>(image.bands());
    const auto rowBytes = static_cast<std::size_t>(image.width()) * pixelBytes;
    Bytes filtered(static_cast<std::size_t>(last - first) * (rowBytes + 1));
    std::array<Bytes, 5> trial;
    for (auto& t : trial)
        t.resize(rowBytes);
    for (auto y = first; y < last; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        filterRow(row, y > 0 ? row - rowBytes : nullptr, rowBytes, pixelBytes, trial,
                  filtered.data() + static_cast<std::size_t>(y - first) * (rowBytes + 1));
    }

    Strip strip;
    strip.length = filtered.size();
    strip.adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream stream{};
    // Filtered rows are small signed differences: Z_FILTERED favours Huffman coding over short matches.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 9, Z_FILTERED) != Z_OK)
        throw std::bad_alloc();
    strip.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = strip.deflated.data();
    stream.avail_out = static_cast<uInt>(strip.deflated.size());
    const bool closing = last == image.height();
    const int result = deflate(&stream, closing ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = closing ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    strip.deflated.resize(stream.total_out);
    deflateEnd(&stream);
    if (!done)
        throw std::runtime_error("deflate did not finish a strip");
    return strip;
}

}  // namespace

std::uint32_t pixelsPerMetre(int dpi)
{
    // PNG numbers stop at 2³¹ − 1.
    return static_cast<std::uint32_t>(std::min(std::llround(std::max(dpi, 0) / 0.0254), 0x7FFFFFFFLL));
}

Bytes encode(const PillowImage& image, int dpi, int level)
{
    const auto width = image.width(), height = image.height();
    const bool grey = image.bands() == 1;
    const auto rowBytes = static_cast<std::size_t>(width * image.bands()) + 1;
    const auto rowsPerStrip = static_cast<std::int64_t>(std::max<std::size_t>(1, stripBytes / rowBytes));
    const auto stripCount = (height + rowsPerStrip - 1) / rowsPerStrip;

    std::vector<Strip> strips(static_cast<std::size_t>(stripCount));
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, stripCount, 1), [&](const auto& range) {
        for (auto s = range.begin(); s != range.end(); ++s)
            strips[static_cast<std::size_t>(s)] =
                compressStrip(image, s * rowsPerStrip, std::min(height, (s + 1) * rowsPerStrip), level);
    });

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(grey ? 0 : 2), 0, 0, 0});
    putChunk(out, "IHDR", header.data(), header.size());
    if (!grey) {
        const std::uint8_t perceptual = 0;
        putChunk(out, "sRGB", &perceptual, 1);
    }
    Bytes physical;
    put32(physical, pixelsPerMetre(dpi));
    put32(physical, pixelsPerMetre(dpi));
    physical.push_back(1);  // the unit is the metre
    putChunk(out, "pHYs", physical.data(), physical.size());

    // The zlib stream: its two-byte header, the strips' deflate blocks, and the Adler-32 of all
    // filtered bytes combined from the strips'. Each strip is its own IDAT chunk.
    std::size_t total = 0;
    for (const auto& strip : strips)
        total += strip.deflated.size() + 12;
    out.reserve(out.size() + total + 64);
    uLong adler = 1;
    for (std::size_t s = 0; s < strips.size(); ++s) {
        Bytes data;
        if (s == 0)
            data = {0x78, 0x5E};
        data.insert(data.end(), strips[s].deflated.begin(), strips[s].deflated.end());
        adler = adler32_combine(adler, strips[s].adler, static_cast<z_off_t>(strips[s].length));
        if (s + 1 == strips.size())
            put32(data, static_cast<std::uint32_t>(adler));
        putChunk(out, "IDAT", data.data(), data.size());
        Bytes().swap(strips[s].deflated);
    }
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace rirazovar::PngEncoding
