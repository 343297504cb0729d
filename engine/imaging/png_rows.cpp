#include "engine/imaging/png_rows.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/core/file_contents.h"
#include "engine/imaging/image_decoding.h"

namespace rirazovar::ImageDecoding {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Stage = DecodeFailure::Stage;

[[noreturn]] void pngFail(Stage stage)
{
    throw DecodeFailure(stage);
}

// The file is read in pieces of this size; a chunk's data need not fit in one.
constexpr std::size_t inputPiece = std::size_t{1} << 20;
// The longest chunk PNG allows, 2³¹ − 1 bytes.
constexpr std::uint32_t maxChunkLength = 0x7FFFFFFF;

constexpr std::string_view signature = "\x89PNG\r\n\x1A\n";

std::uint32_t big32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// PNG's CRC is that of gzip (reflected IEEE), which igzip's companion computes with carry-less
// multiplies; it continues from the value of the bytes before.
std::uint32_t rowsCrc(std::uint32_t before, const std::uint8_t* data, std::size_t size)
{
    return crc32_gzip_refl(before, data, size);
}

// ---- undoing the filters ------------------------------------------------------------------------------
// Each byte of a filtered row is the difference to a prediction from its left neighbour a (the same
// channel of the pixel before), the byte above b and the byte above that neighbour c; bytes left of
// the row and the row above the first count as 0. Bpp is the bytes of one pixel, 1 or 3.

template <std::size_t Bpp>
void undoSub(const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    std::memcpy(out, in, Bpp);
    for (std::size_t i = Bpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + out[i - Bpp]);
}

void undoUp(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + above[i]);
}

template <std::size_t Bpp>
void undoAverage(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t length)
{
    for (std::size_t i = 0; i < Bpp; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + (above[i] >> 1));
    for (std::size_t i = Bpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - Bpp] + above[i]) >> 1));
}

// The nearest of a, b and c to a + b − c, in that order on ties.
inline int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - c - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

template <std::size_t Bpp>
void undoPaethBytes(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t from,
                    std::size_t length)
{
    for (std::size_t i = from; i < length; ++i) {
        const int a = i >= Bpp ? out[i - Bpp] : 0, c = i >= Bpp ? above[i - Bpp] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] + paeth(a, above[i], c));
    }
}

#if defined(__x86_64__)
// Four bytes as the low lanes of 16 bits.
inline __m128i load4(const std::uint8_t* p)
{
    std::uint32_t value = 0;
    std::memcpy(&value, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(value)), _mm_setzero_si128());
}

inline __m128i abs16(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

inline __m128i select(__m128i mask, __m128i ifSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// The Paeth filter of RGB rows a pixel at a time, its three channels side by side in 16-bit lanes and
// without branches: a pixel's prediction waits on the pixel before, so the work cannot go wider. Four
// bytes are loaded and stored at a time, the fourth belonging to the next pixel (and overwritten by
// it), so the last pixel of the row is left to the bytewise loop.
std::size_t undoPaeth3(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t length)
{
    const __m128i byteMask = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= length; i += 3) {
        const __m128i b = load4(above + i);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(ac, bc));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i predicted = select(notA, select(_mm_cmpgt_epi16(pb, pc), c, b), a);
        a = _mm_and_si128(_mm_add_epi16(predicted, load4(in + i)), byteMask);
        const auto value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        std::memcpy(out + i, &value, 4);
        c = b;
    }
    return i;
}
#endif

template <std::size_t Bpp>
void undoPaeth(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t length)
{
    std::size_t done = 0;
#if defined(__x86_64__)
    if constexpr (Bpp == 3)
        done = undoPaeth3(in, above, out, length);
#endif
    undoPaethBytes<Bpp>(in, above, out, done, length);
}

template <std::size_t Bpp>
void undoFilter(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                std::size_t length)
{
    switch (type) {
    case 0:
        std::memcpy(out, in, length);
        return;
    case 1:
        undoSub<Bpp>(in, out, length);
        return;
    case 2:
        undoUp(in, above, out, length);
        return;
    case 3:
        undoAverage<Bpp>(in, above, out, length);
        return;
    case 4:
        undoPaeth<Bpp>(in, above, out, length);
        return;
    default:
        pngFail(Stage::pixels);
    }
}

}  // namespace

struct PngRows::State {
    explicit State(const std::filesystem::path& path) : file(path) {}

    ReadableFile file;
    Bytes input = Bytes(inputPiece);  // read from the file; [at, end) not yet used
    std::size_t at = 0, end = 0;

    std::int64_t width = 0, height = 0;
    int channels = 0;
    std::size_t rowBytes = 0;  // without the filter byte
    std::int64_t rowsInflated = 0;

    // The image data: the IDAT chunk being read, then the zlib stream they carry.
    std::uint32_t chunkLeft = 0;  // data bytes of the chunk not yet handed to the inflater
    std::uint32_t chunkCrc = 0;   // of its type and the data handed over so far
    bool imageDataEnded = false;  // a chunk other than IDAT came next
    std::unique_ptr<inflate_state> inflater = std::make_unique<inflate_state>();

    Bytes filtered;  // the rows of one read, each after its filter byte
    Bytes above;     // the last row unfiltered; zeros before the first

    // At least `count` unused bytes in the input, reading more of the file as needed; false when the
    // file ends first.
    bool have(std::size_t count)
    {
        if (end - at >= count)
            return true;
        std::memmove(input.data(), input.data() + at, end - at);
        end -= at;
        at = 0;
        if (input.size() < count)
            input.resize(count);
        while (end < count) {
            const std::size_t read = file.read(std::span(input).subspan(end));
            if (read == 0)
                return false;
            end += read;
        }
        return true;
    }

    // Passes over `count` bytes of the file.
    void skip(std::uint64_t count, Stage stage)
    {
        while (count > 0) {
            if (!have(1))
                pngFail(stage);
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, end - at));
            at += step;
            count -= step;
        }
    }

    // The length and type of the next chunk; the type stays in the input, before `at`.
    std::pair<std::uint32_t, std::string_view> chunkHeader(Stage stage)
    {
        if (!have(8))
            pngFail(stage);
        const std::uint32_t length = big32(input.data() + at);
        if (length > maxChunkLength)
            pngFail(stage);
        at += 8;
        return {length, std::string_view(reinterpret_cast<const char*>(input.data() + at - 4), 4)};
    }

    // The CRC after a chunk's data against the one computed.
    void checkCrc(std::uint32_t computed, Stage stage)
    {
        if (!have(4) || big32(input.data() + at) != computed)
            pngFail(stage);
        at += 4;
    }

    // Signature, header and the chunks up to the first IDAT.
    void readHeader()
    {
        if (!have(signature.size() + 8 + 13 + 4) || std::memcmp(input.data(), signature.data(), signature.size()) != 0)
            pngFail(Stage::identify);
        at = signature.size();
        const auto [length, type] = chunkHeader(Stage::identify);
        if (type != "IHDR" || length != 13)
            pngFail(Stage::identify);
        const std::uint8_t* header = input.data() + at;
        const std::uint32_t headerCrc = rowsCrc(0, header - 4, 4 + 13);
        width = big32(header);
        height = big32(header + 4);
        const std::uint8_t depth = header[8], colourType = header[9];
        // Compression and filter method 0, no interlacing; 8-bit grey (0) or RGB (2).
        if (depth != 8 || (colourType != 0 && colourType != 2) || header[10] != 0 || header[11] != 0 ||
            header[12] != 0 || width < 1 || height < 1)
            pngFail(Stage::identify);
        requirePlausibleSize(width, height);
        at += 13;
        checkCrc(headerCrc, Stage::identify);
        channels = colourType == 0 ? 1 : 3;
        rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);

        for (;;) {
            const auto [chunkLength, chunkType] = chunkHeader(Stage::identify);
            if (chunkType == "IDAT") {
                chunkLeft = chunkLength;
                chunkCrc = rowsCrc(0, input.data() + at - 4, 4);
                break;
            }
            // A palette, transparency or profile changes the pixels or their meaning, and any other
            // critical chunk is one nobody may skip: such files go to the general decoder.
            if (chunkType == "PLTE" || chunkType == "tRNS" || chunkType == "iCCP" || (chunkType[0] & 0x20) == 0)
                pngFail(Stage::identify);
            // Ancillary chunks say nothing about the pixels: passed over with their CRC unchecked,
            // as a decoder that ignores them would.
            skip(std::uint64_t{chunkLength} + 4, Stage::identify);
        }
        isal_inflate_init(inflater.get());
        inflater->crc_flag = ISAL_ZLIB;  // parses the zlib header and checks the Adler-32 at the end
        above.assign(rowBytes, 0);
    }

    // Hands the inflater the next image data: what the file holds of the chunk being read, or the
    // start of the next IDAT chunk once this one is over and its CRC checked. False when the image
    // data have ended.
    bool feed()
    {
        while (!imageDataEnded) {
            if (chunkLeft > 0) {
                if (!have(1))
                    pngFail(Stage::pixels);
                inflater->next_in = input.data() + at;
                inflater->avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(chunkLeft, end - at));
                return true;
            }
            checkCrc(chunkCrc, Stage::pixels);
            const auto [length, type] = chunkHeader(Stage::pixels);
            if (type != "IDAT") {
                imageDataEnded = true;
                break;
            }
            chunkLeft = length;
            chunkCrc = rowsCrc(0, input.data() + at - 4, 4);
        }
        return false;
    }

    // One step of the inflater into out, fed what the file holds of the image data; the bytes it
    // takes are counted into the chunk and its CRC. Once the image data have ended it runs on what it
    // holds already. Returns how many bytes it wrote, and fails when it is stuck.
    std::size_t inflateStep(std::uint8_t* out, std::size_t room)
    {
        const bool fed = feed();
        if (!fed)
            inflater->avail_in = 0;
        inflater->next_out = out;
        inflater->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(room, UINT32_MAX));
        const std::uint8_t* from = inflater->next_in;
        const isal_block_state stateBefore = inflater->block_state;
        const int status = isal_inflate(inflater.get());
        const auto taken = static_cast<std::size_t>(inflater->next_in - from);
        const std::size_t written = room - inflater->avail_out;
        if (taken > 0) {
            chunkCrc = rowsCrc(chunkCrc, from, taken);
            chunkLeft -= static_cast<std::uint32_t>(taken);
            at += taken;
        }
        inflater->avail_in = 0;
        if (status != ISAL_DECOMP_OK && status != ISAL_END_INPUT && status != ISAL_OUT_OVERFLOW)
            pngFail(Stage::pixels);  // broken data, a wrong checksum, or a preset dictionary
        if (!fed && written == 0 && inflater->block_state == stateBefore)
            pngFail(Stage::pixels);  // the image data end before the image does
        return written;
    }

    // Inflates exactly `count` bytes into out.
    void inflate(std::uint8_t* out, std::size_t count)
    {
        while (count > 0) {
            if (inflater->block_state == ISAL_BLOCK_FINISH)
                pngFail(Stage::pixels);  // the zlib stream ends before the image does
            const std::size_t written = inflateStep(out, count);
            out += written;
            count -= written;
        }
    }

    // After the last row: the rest of the zlib stream, which must hold its checksum and nothing more,
    // and the rest of its last chunk, for that chunk's CRC. Any later chunk is left unread.
    void finish()
    {
        std::uint8_t extra = 0;
        while (inflater->block_state != ISAL_BLOCK_FINISH)
            if (inflateStep(&extra, 1) > 0)
                pngFail(Stage::pixels);  // more image data than the image has rows
        if (imageDataEnded)
            return;  // the last chunk's CRC was checked on the way to the chunk after it
        while (chunkLeft > 0) {
            if (!have(1))
                pngFail(Stage::pixels);
            const auto step = static_cast<std::uint32_t>(std::min<std::size_t>(chunkLeft, end - at));
            chunkCrc = rowsCrc(chunkCrc, input.data() + at, step);
            chunkLeft -= step;
            at += step;
        }
        checkCrc(chunkCrc, Stage::pixels);
    }

    std::int64_t inflateRows(std::vector<std::uint8_t>& into, std::int64_t rows)
    {
        rows = std::clamp<std::int64_t>(rows, 0, height - rowsInflated);
        into.resize(static_cast<std::size_t>(rows) * (rowBytes + 1));
        if (rows == 0)
            return 0;
        inflate(into.data(), into.size());
        rowsInflated += rows;
        if (rowsInflated == height)
            finish();
        return rows;
    }

    void unfilterRows(std::span<const std::uint8_t> from, std::uint8_t* out)
    {
        const std::size_t stride = rowBytes + 1;
        const auto rows = static_cast<std::int64_t>(from.size() / stride);
        if (rows == 0)
            return;
        const std::uint8_t* previous = above.data();
        for (std::int64_t r = 0; r < rows; ++r) {
            const std::uint8_t* in = from.data() + static_cast<std::size_t>(r) * stride;
            std::uint8_t* row = out + static_cast<std::size_t>(r) * rowBytes;
            if (channels == 1)
                undoFilter<1>(in[0], in + 1, previous, row, rowBytes);
            else
                undoFilter<3>(in[0], in + 1, previous, row, rowBytes);
            previous = row;
        }
        std::memcpy(above.data(), previous, rowBytes);
    }
};

PngRows::PngRows(const std::filesystem::path& path) : state_(std::make_unique<State>(path))
{
    state_->readHeader();
}

PngRows::~PngRows() = default;

std::int64_t PngRows::width() const
{
    return state_->width;
}

std::int64_t PngRows::height() const
{
    return state_->height;
}

int PngRows::channels() const
{
    return state_->channels;
}

std::int64_t PngRows::read(std::uint8_t* out, std::int64_t rows)
{
    rows = inflate(state_->filtered, rows);
    unfilter(state_->filtered, out);
    return rows;
}

std::int64_t PngRows::inflate(std::vector<std::uint8_t>& filtered, std::int64_t rows)
{
    return state_->inflateRows(filtered, rows);
}

void PngRows::unfilter(std::span<const std::uint8_t> filtered, std::uint8_t* out)
{
    state_->unfilterRows(filtered, out);
}

}  // namespace rirazovar::ImageDecoding
