#include "engine/imaging/png_encoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <tbb/task_group.h>
#include <zlib.h>

#include "engine/imaging/deflate.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rirazovar::PngEncoding {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows per strip: strips of about a megabyte keep every core busy, and the cost of starting each strip
// without the previous strip's history stays around one percent of the file.
constexpr std::size_t stripBytes = std::size_t{1} << 20;

void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put32At(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// PNG's CRC is that of gzip (reflected IEEE); ISA-L computes it with carry-less multiplies.
std::uint32_t crc(const std::uint8_t* data, std::size_t size)
{
    return crc32_gzip_refl(0, data, size);
}

// Appends one chunk: length, type, data, CRC of type and data.
void putChunk(Bytes& out, std::string_view type, const std::uint8_t* data, std::size_t size)
{
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    if (size > 0)
        out.insert(out.end(), data, data + size);
    put32(out, crc(out.data() + typeAt, 4 + size));
}

int paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The five filtered forms of the row's bytes [from, to), written into trial, their costs (sums of
// absolute signed bytes) added to cost. above is the previous row, all zero for the first.
void filterBytes(const std::uint8_t* row, const std::uint8_t* above, std::size_t from, std::size_t to,
                 std::size_t pixelBytes, std::array<std::uint8_t*, 5>& trial, std::array<std::uint64_t, 5>& cost)
{
    for (std::size_t i = from; i < to; ++i) {
        const int x = row[i];
        const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int b = above[i];
        const int c = i >= pixelBytes ? above[i - pixelBytes] : 0;
        const std::array<std::uint8_t, 5> values{
            static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x - a), static_cast<std::uint8_t>(x - b),
            static_cast<std::uint8_t>(x - ((a + b) >> 1)), static_cast<std::uint8_t>(x - paethPredictor(a, b, c))};
        for (std::size_t f = 0; f < 5; ++f) {
            trial[f][i] = values[f];
            cost[f] += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(values[f])));
        }
    }
}

#if defined(__x86_64__)
#define RIRAZOVAR_AVX2 __attribute__((target("avx2")))

// The predictor of the Paeth filter on 16-bit lanes: the nearest of a, b and c to a + b − c, in that
// order on ties.
RIRAZOVAR_AVX2 inline __m256i paethAvx2(__m256i a, __m256i b, __m256i c)
{
    const __m256i pa = _mm256_abs_epi16(_mm256_sub_epi16(b, c));
    const __m256i pb = _mm256_abs_epi16(_mm256_sub_epi16(a, c));
    const __m256i pc = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_add_epi16(a, b), _mm256_add_epi16(c, c)));
    const __m256i notA = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
    const __m256i bOrC = _mm256_blendv_epi8(b, c, _mm256_cmpgt_epi16(pb, pc));
    return _mm256_blendv_epi8(a, bOrC, notA);
}

RIRAZOVAR_AVX2 inline __m256i loadAvx2(const std::uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The same as filterBytes, 32 bytes at a time, for from ≥ pixelBytes; returns where it stopped.
RIRAZOVAR_AVX2 std::size_t filterBytesAvx2(const std::uint8_t* row, const std::uint8_t* above, std::size_t from,
                                           std::size_t to, std::size_t pixelBytes, std::array<std::uint8_t*, 5>& trial,
                                           std::array<std::uint64_t, 5>& cost)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi8(1);
    __m256i sums[5] = {zero, zero, zero, zero, zero};
    std::size_t i = from;
    for (; i + 32 <= to; i += 32) {
        const __m256i x = loadAvx2(row + i), a = loadAvx2(row + i - pixelBytes);
        const __m256i b = loadAvx2(above + i), c = loadAvx2(above + i - pixelBytes);
        // The mean rounded down: pavgb rounds up when a + b is odd.
        const __m256i floorMean = _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), one));
        const __m256i predicted = _mm256_packus_epi16(
            paethAvx2(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(c, zero)),
            paethAvx2(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(c, zero)));
        const __m256i values[5] = {x, _mm256_sub_epi8(x, a), _mm256_sub_epi8(x, b), _mm256_sub_epi8(x, floorMean),
                                   _mm256_sub_epi8(x, predicted)};
        for (std::size_t f = 0; f < 5; ++f) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(trial[f] + i), values[f]);
            sums[f] = _mm256_add_epi64(sums[f], _mm256_sad_epu8(_mm256_abs_epi8(values[f]), zero));
        }
    }
    for (std::size_t f = 0; f < 5; ++f) {
        alignas(32) std::uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums[f]);
        cost[f] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    return i;
}

// Asked while the program's constructors run: the processor's features are read first.
const bool encoderHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Filters one row with each of the five PNG filters and keeps the one with the smallest sum of
// absolute signed bytes, the usual heuristic for photographic content. out receives the filter type
// byte and the filtered row.
void filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::size_t pixelBytes,
               std::array<Bytes, 5>& trials, std::uint8_t* out)
{
    std::array<std::uint8_t*, 5> trial{};
    for (std::size_t f = 0; f < 5; ++f)
        trial[f] = trials[f].data();
    std::array<std::uint64_t, 5> cost{};
    std::size_t done = 0;
#if defined(__x86_64__)
    if (encoderHasAvx2 && length > 32) {
        filterBytes(row, above, 0, 32, pixelBytes, trial, cost);
        done = filterBytesAvx2(row, above, 32, length, pixelBytes, trial, cost);
    }
#endif
    filterBytes(row, above, done, length, pixelBytes, trial, cost);
    const auto best = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, trial[best], length);
}

// Matches reach back 2³ bytes.
constexpr int matchReachBits = 3;

}  // namespace

std::uint32_t pixelsPerMetre(int dpi)
{
    // PNG numbers stop at 2³¹ − 1.
    return static_cast<std::uint32_t>(std::min(std::llround(std::max(dpi, 0) / 0.0254), 0x7FFFFFFFLL));
}

// One strip's IDAT chunk, whole, and what the zlib stream's checksum needs of it.
struct EncodedStrip {
    Bytes chunk;
    std::uint32_t adler = 1;
    std::size_t length = 0;  // filtered bytes
};

struct StripEncoder::State {
    std::int64_t width = 0, height = 0, bands = 0;
    int level = defaultLevel;
    std::size_t rowBytes = 0;  // of the image, without the filter byte
    std::int64_t rowsPerStrip = 1;
    std::size_t stripCount = 0;
    Sink sink;
    tbb::task_group tasks;

    std::mutex lock;  // guards everything below
    std::vector<std::optional<EncodedStrip>> encoded;  // by strip, until handed to the sink
    std::size_t started = 0;  // strips given to tasks
    std::size_t written = 0;  // strips handed to the sink
    bool draining = false;    // a thread is handing chunks to the sink
    std::exception_ptr error;
    uLong adler = 1;  // of the strips handed over
    std::vector<Bytes> spareChunks;  // storage of chunks handed over, for the strips to come

    [[nodiscard]] std::int64_t firstRow(std::size_t strip) const { return static_cast<std::int64_t>(strip) * rowsPerStrip; }
    [[nodiscard]] std::int64_t endRow(std::size_t strip) const { return std::min(height, firstRow(strip + 1)); }

    // Filters the strip's rows and deflates them into one IDAT chunk; the first strip opens the zlib
    // stream and the last one closes the deflate stream.
    EncodedStrip encode(const std::uint8_t* pixels, std::size_t strip, Bytes spare) const
    {
        const auto first = firstRow(strip), last = endRow(strip);
        const auto pixelBytes = static_cast<std::size_t>(bands);
        thread_local Bytes filtered;
        thread_local std::array<Bytes, 5> trials;
        thread_local Bytes zeros;
        filtered.resize(static_cast<std::size_t>(last - first) * (rowBytes + 1));
        for (auto& trial : trials)
            trial.resize(rowBytes);
        if (first == 0)
            zeros.assign(rowBytes, 0);
        for (auto y = first; y < last; ++y) {
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
            filterRow(row, y > 0 ? row - rowBytes : zeros.data(), rowBytes, pixelBytes, trials,
                      filtered.data() + static_cast<std::size_t>(y - first) * (rowBytes + 1));
        }
        EncodedStrip result;
        result.length = filtered.size();
        result.adler = isal_adler32(1, filtered.data(), filtered.size());
        // Room in front for the chunk's length and type and, in the first strip, the zlib header.
        const std::size_t head = strip == 0 ? 10 : 8;
        const Deflate::Options options{.level = level, .reachBits = matchReachBits, .last = strip + 1 == stripCount};
        result.chunk = Deflate::raw(filtered, options, head, std::move(spare));
        auto& chunk = result.chunk;
        put32At(chunk.data(), static_cast<std::uint32_t>(chunk.size() - 8));
        std::memcpy(chunk.data() + 4, "IDAT", 4);
        if (strip == 0) {
            chunk[8] = 0x78;  // deflate with a 32 KiB window
            chunk[9] = 0x5E;  // no dictionary, header check
        }
        put32(chunk, crc(chunk.data() + 4, chunk.size() - 4));
        return result;
    }

    // Runs on a worker: encodes a strip, then hands every chunk that is next in order to the sink,
    // unless another thread is doing that already.
    void run(const std::uint8_t* pixels, std::size_t strip)
    {
        Bytes spare;
        {
            const std::lock_guard guard(lock);
            if (error)
                return;
            if (!spareChunks.empty()) {
                spare = std::move(spareChunks.back());
                spareChunks.pop_back();
            }
        }
        std::optional<EncodedStrip> result;
        try {
            result = encode(pixels, strip, std::move(spare));
        } catch (...) {
            const std::lock_guard guard(lock);
            if (!error)
                error = std::current_exception();
            return;
        }
        std::unique_lock guard(lock);
        encoded[strip] = std::move(result);
        if (draining)
            return;
        draining = true;
        while (!error && written < stripCount && encoded[written]) {
            EncodedStrip next = std::move(*encoded[written]);
            encoded[written].reset();
            adler = adler32_combine(adler, next.adler, static_cast<z_off_t>(next.length));
            guard.unlock();
            try {
                sink(next.chunk);
            } catch (...) {
                guard.lock();
                if (!error)
                    error = std::current_exception();
                break;
            }
            guard.lock();
            ++written;
            spareChunks.push_back(std::move(next.chunk));
        }
        draining = false;
    }
};

StripEncoder::StripEncoder(std::int64_t width, std::int64_t height, std::int64_t bands, int dpi, Sink sink, int level)
    : state_(std::make_unique<State>())
{
    if ((bands != 1 && bands != 3 && bands != 4) || width < 1 || height < 1)
        throw std::invalid_argument("a PNG of 1, 3 or 4 bands and at least one pixel");
    auto& s = *state_;
    s.width = width;
    s.height = height;
    s.bands = bands;
    s.level = std::clamp(level, 0, 3);
    s.rowBytes = static_cast<std::size_t>(width * bands);
    s.rowsPerStrip = static_cast<std::int64_t>(std::max<std::size_t>(1, stripBytes / (s.rowBytes + 1)));
    s.stripCount = static_cast<std::size_t>((height + s.rowsPerStrip - 1) / s.rowsPerStrip);
    s.encoded.resize(s.stripCount);
    s.sink = std::move(sink);

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // Colour types 0 (grey), 2 (RGB) and 6 (RGB with straight alpha).
    const std::uint8_t colourType = bands == 1 ? 0 : bands == 3 ? 2 : 6;
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    putChunk(out, "IHDR", header.data(), header.size());
    if (bands != 1) {
        const std::uint8_t perceptual = 0;
        putChunk(out, "sRGB", &perceptual, 1);
    }
    Bytes physical;
    put32(physical, pixelsPerMetre(dpi));
    put32(physical, pixelsPerMetre(dpi));
    physical.push_back(1);  // the unit is the metre
    putChunk(out, "pHYs", physical.data(), physical.size());
    s.sink(out);
}

StripEncoder::~StripEncoder()
{
    {
        const std::lock_guard guard(state_->lock);
        if (!state_->error)
            state_->error = std::make_exception_ptr(std::runtime_error("the PNG was abandoned"));
    }
    try {
        state_->tasks.wait();
    } catch (...) {
        // every task keeps its own errors; nothing is left to report from an abandoned file
    }
}

void StripEncoder::rowsFinished(std::span<const std::uint8_t> pixels, std::int64_t rows)
{
    auto& s = *state_;
    if (pixels.size() != s.rowBytes * static_cast<std::size_t>(s.height))
        throw std::invalid_argument("the pixels of the whole image");
    rows = std::min(rows, s.height);
    const std::uint8_t* data = pixels.data();
    // Only this thread starts strips, so `started` needs no lock here.
    while (s.started < s.stripCount && s.endRow(s.started) <= rows) {
        const std::size_t strip = s.started++;
        s.tasks.run([&s, data, strip] { s.run(data, strip); });
    }
}

void StripEncoder::finish(std::span<const std::uint8_t> pixels)
{
    auto& s = *state_;
    rowsFinished(pixels, s.height);
    s.tasks.wait();
    if (s.error)
        std::rethrow_exception(s.error);
    // The zlib stream ends with the Adler-32 of every filtered byte, in a chunk of its own.
    Bytes end;
    Bytes checksum;
    put32(checksum, static_cast<std::uint32_t>(s.adler));
    putChunk(end, "IDAT", checksum.data(), checksum.size());
    putChunk(end, "IEND", nullptr, 0);
    s.sink(end);
}

Bytes encode(const PillowImage& image, int dpi, int level)
{
    Bytes out;
    StripEncoder encoder(image.width(), image.height(), image.bands(), dpi,
                         [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); },
                         level);
    encoder.finish(image.pixels());
    return out;
}

}  // namespace rirazovar::PngEncoding
