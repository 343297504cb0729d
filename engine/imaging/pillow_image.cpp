#include "engine/imaging/pillow_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The integer kernels get an AVX2 clone chosen at load time: 32-bit multiplies are only wide from
// AVX2 on. Sanitizer builds keep one version, since their runtime starts after the ifunc resolvers.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && defined(__x86_64__)
#define RIRAZOVAR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RIRAZOVAR_VECTOR_CLONES
#endif

namespace rirazovar {

namespace {

using Bytes = std::vector<std::uint8_t>;

// glibc's allocator, left to itself, raises its trim threshold to twice the largest buffer freed so
// far (rows, tiles, previews: megabytes) and then keeps that much free memory at the top of each of
// its per-thread heaps; a print render on many threads left tens of megabytes more behind each time.
// Fixed thresholds keep buffers below 32 MiB in the heaps, as before, and give free memory beyond
// 16 MiB per heap back to the system.
[[maybe_unused]] const bool allocatorTrims =
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && ::mallopt(M_TRIM_THRESHOLD, 16 << 20) != 0;


// Weights are fixed point with 22 fraction bits: 8 bits of pixel and 2 of headroom for negative lobes
// stay inside a signed 32-bit sum.
constexpr int precisionBits = 22;
constexpr std::int32_t roundingHalf = 1 << (precisionBits - 1);

constexpr double pi = 3.141592653589793;

double supportOf(PillowImage::Filter filter)
{
    switch (filter) {
    case PillowImage::Filter::box: return 0.5;
    case PillowImage::Filter::bilinear: return 1.0;
    case PillowImage::Filter::hamming: return 1.0;
    case PillowImage::Filter::bicubic: return 2.0;
    case PillowImage::Filter::lanczos: return 3.0;
    }
    return 0.0;
}

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x = x * pi;
    return std::sin(x) / x;
}

// The kernels in the exact operation order whose rounding the golden bytes depend on.
double kernel(PillowImage::Filter filter, double x)
{
    switch (filter) {
    case PillowImage::Filter::box:
        return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case PillowImage::Filter::bilinear:
        x = std::fabs(x);
        return x < 1.0 ? 1.0 - x : 0.0;
    case PillowImage::Filter::hamming:
        x = std::fabs(x);
        if (x == 0.0)
            return 1.0;
        if (x >= 1.0)
            return 0.0;
        x = x * pi;
        // 0.54 and 0.46 as single-precision constants, widened.
        return std::sin(x) / x * (static_cast<double>(0.54f) + static_cast<double>(0.46f) * std::cos(x));
    case PillowImage::Filter::bicubic: {
        constexpr double a = -0.5;
        x = std::fabs(x);
        if (x < 1.0)
            return ((a + 2.0) * x - (a + 3.0)) * x * x + 1;
        if (x < 2.0)
            return (((x - 5) * x + 8) * x - 4) * a;
        return 0.0;
    }
    case PillowImage::Filter::lanczos:
        return (-3.0 <= x && x < 3.0) ? sinc(x) * sinc(x / 3) : 0.0;
    }
    return 0.0;
}

// The weights of two neighbouring taps for 16-bit multiply-adds: each weight k is split into
// high × 2^11 + low with low in [0, 2^11), and each part of the two taps packed into one 32-bit lane
// (the first tap in the low half), so that pixels, parts and their sums all stay exact.
struct SplitPair {
    std::int32_t high;
    std::int32_t low;
};
constexpr int lowWeightBits = 11;

// One window of source positions per output position, with fixed-point weights, `size` per window,
// and the same weights as split pairs, `pairSize` per window (a last odd tap pairs with weight 0).
struct Coefficients {
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> count;
    std::vector<std::int32_t> weights;
    std::int64_t size = 0;
    std::vector<SplitPair> pairs;
    std::int64_t pairSize = 0;
};

SplitPair splitPair(std::int32_t first, std::int32_t second)
{
    const auto high = [](std::int32_t k) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(k >> lowWeightBits)); };
    const auto low = [](std::int32_t k) { return static_cast<std::uint32_t>(k & ((1 << lowWeightBits) - 1)); };
    return {static_cast<std::int32_t>(high(first) | high(second) << 16),
            static_cast<std::int32_t>(low(first) | low(second) << 16)};
}

Coefficients coefficients(std::int64_t inSize, float in0, float in1, std::int64_t outSize,
                          PillowImage::Filter filter)
{
    const double scale = static_cast<double>(in1 - in0) / static_cast<double>(outSize);
    const double filterScale = std::max(scale, 1.0);
    const double support = supportOf(filter) * filterScale;

    Coefficients c;
    c.size = static_cast<std::int64_t>(std::ceil(support)) * 2 + 1;
    c.start.resize(static_cast<std::size_t>(outSize));
    c.count.resize(static_cast<std::size_t>(outSize));
    c.weights.assign(static_cast<std::size_t>(outSize * c.size), 0);
    std::vector<double> w(static_cast<std::size_t>(c.size));
    const double inverse = 1.0 / filterScale;
    for (std::int64_t xx = 0; xx < outSize; ++xx) {
        const double center = in0 + (static_cast<double>(xx) + 0.5) * scale;
        const auto first = std::max<std::int64_t>(0, static_cast<std::int64_t>(center - support + 0.5));
        const auto end = std::min<std::int64_t>(inSize, static_cast<std::int64_t>(center + support + 0.5));
        const std::int64_t count = std::clamp<std::int64_t>(end - first, 0, c.size);
        double total = 0.0;
        for (std::int64_t i = 0; i < count; ++i) {
            w[static_cast<std::size_t>(i)] = kernel(filter, (static_cast<double>(i + first) - center + 0.5) * inverse);
            total += w[static_cast<std::size_t>(i)];
        }
        std::int32_t* k = c.weights.data() + xx * c.size;
        for (std::int64_t i = 0; i < count; ++i) {
            double v = w[static_cast<std::size_t>(i)];
            if (total != 0.0)
                v /= total;
            k[i] = static_cast<std::int32_t>(v < 0 ? -0.5 + v * (1 << precisionBits) : 0.5 + v * (1 << precisionBits));
        }
        c.start[static_cast<std::size_t>(xx)] = static_cast<std::int32_t>(first);
        c.count[static_cast<std::size_t>(xx)] = static_cast<std::int32_t>(count);
    }
    c.pairSize = (c.size + 1) / 2;
    c.pairs.resize(static_cast<std::size_t>(outSize * c.pairSize));
    for (std::int64_t xx = 0; xx < outSize; ++xx) {
        const std::int32_t* k = c.weights.data() + xx * c.size;
        const std::int64_t count = c.count[static_cast<std::size_t>(xx)];
        for (std::int64_t i = 0; i < count; i += 2)
            c.pairs[static_cast<std::size_t>(xx * c.pairSize + i / 2)] = splitPair(k[i], i + 1 < count ? k[i + 1] : 0);
    }
    return c;
}

// The coefficients of a resampling, shared with the resamplings of the same sizes that a thread made
// last: the tiles of a poster mostly share one size, and their weights cost as much as their pixels.
std::shared_ptr<const Coefficients> sharedCoefficients(std::int64_t inSize, float in0, float in1, std::int64_t outSize,
                                                       PillowImage::Filter filter)
{
    struct Entry {
        std::int64_t inSize;
        float in0, in1;
        std::int64_t outSize;
        PillowImage::Filter filter;
        std::shared_ptr<const Coefficients> coefficients;
    };
    constexpr std::size_t kept = 8;
    thread_local std::vector<Entry> recent;
    for (auto entry = recent.begin(); entry != recent.end(); ++entry)
        if (entry->inSize == inSize && entry->in0 == in0 && entry->in1 == in1 && entry->outSize == outSize &&
            entry->filter == filter) {
            std::rotate(recent.begin(), entry, entry + 1);  // the most recent first
            return recent.front().coefficients;
        }
    auto made = std::make_shared<const Coefficients>(coefficients(inSize, in0, in1, outSize, filter));
    if (recent.size() == kept)
        recent.pop_back();
    recent.insert(recent.begin(), Entry{inSize, in0, in1, outSize, filter, made});
    return made;
}

inline std::uint8_t clip8(std::int32_t sum)
{
    return static_cast<std::uint8_t>(std::clamp(sum >> precisionBits, 0, 255));
}

#if defined(__x86_64__)
#define RIRAZOVAR_AVX2 __attribute__((target("avx2")))

// Asked while the program's constructors run: the processor's features are read first.
const bool haveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Accumulates two taps over 16 lanes: a and b hold the lanes' bytes of the first and the second tap;
// the pairs (a[j], b[j]) as 16-bit lanes meet the split weights in multiply-adds.
RIRAZOVAR_AVX2 inline void accumulatePair(__m128i a, __m128i b, __m256i high, __m256i low, __m256i* highSums,
                                          __m256i* lowSums)
{
    const __m256i first = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a, b));   // lanes 0 to 7
    const __m256i second = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a, b));  // lanes 8 to 15
    highSums[0] = _mm256_add_epi32(highSums[0], _mm256_madd_epi16(first, high));
    lowSums[0] = _mm256_add_epi32(lowSums[0], _mm256_madd_epi16(first, low));
    highSums[1] = _mm256_add_epi32(highSums[1], _mm256_madd_epi16(second, high));
    lowSums[1] = _mm256_add_epi32(lowSums[1], _mm256_madd_epi16(second, low));
}

// The 16 lanes' bytes: the rounding half added, the fraction shifted out, clamped to 0…255 by the packs.
RIRAZOVAR_AVX2 inline __m128i finishLanes(const __m256i* highSums, const __m256i* lowSums)
{
    const __m256i half = _mm256_set1_epi32(1 << (precisionBits - 1));
    __m256i sums[2];
    for (int h = 0; h < 2; ++h)
        sums[h] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(highSums[h], lowWeightBits), lowSums[h]), half),
            precisionBits);
    // packs works within 128-bit halves: the permutation puts the 16 words back in lane order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(sums[0], sums[1]), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

RIRAZOVAR_AVX2 inline __m128i load16(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// Rows resampled together by the horizontal pass: their pixels are stored column by column, so
// every weight multiplies one contiguous run of rowsPerStrip × bands bytes, like a vertical pass.
constexpr std::int64_t rowsPerStrip = 16;

// Sums are kept in blocks of this many lanes, small enough to stay in vector registers across a window.
constexpr std::int64_t lanes = 8;

template <int Bands>
[[gnu::always_inline]] inline void resampleStrip(const std::uint8_t* columns, const Coefficients& c,
                                                 std::int64_t outWidth, std::int64_t rows, std::uint8_t* out,
                                                 std::int64_t outStride)
{
    constexpr std::int64_t run = rowsPerStrip * Bands;
    static_assert(run % lanes == 0);
    for (std::int64_t x = 0; x < outWidth; ++x) {
        std::int32_t sums[run];
        const std::int32_t* k = c.weights.data() + x * c.size;
        const std::uint8_t* source = columns + c.start[static_cast<std::size_t>(x)] * run;
        const std::int64_t count = c.count[static_cast<std::size_t>(x)];
        for (std::int64_t block = 0; block < run; block += lanes) {
            std::int32_t s[lanes];
            for (std::int64_t j = 0; j < lanes; ++j)
                s[j] = roundingHalf;
            for (std::int64_t i = 0; i < count; ++i) {
                const std::int32_t weight = k[i];
                const std::uint8_t* column = source + i * run + block;
                for (std::int64_t j = 0; j < lanes; ++j)
                    s[j] += weight * column[j];
            }
            for (std::int64_t j = 0; j < lanes; ++j)
                sums[block + j] = s[j];
        }
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t b = 0; b < Bands; ++b)
                out[r * outStride + x * Bands + b] = clip8(sums[r * Bands + b]);
    }
}

RIRAZOVAR_VECTOR_CLONES void resampleStrip1(const std::uint8_t* columns, const Coefficients& c, std::int64_t outWidth,
                                            std::int64_t rows, std::uint8_t* out, std::int64_t outStride)
{
    resampleStrip<1>(columns, c, outWidth, rows, out, outStride);
}

RIRAZOVAR_VECTOR_CLONES void resampleStrip3(const std::uint8_t* columns, const Coefficients& c, std::int64_t outWidth,
                                            std::int64_t rows, std::uint8_t* out, std::int64_t outStride)
{
    resampleStrip<3>(columns, c, outWidth, rows, out, outStride);
}

#if defined(__x86_64__)
// resampleStrip with 16-bit multiply-adds, two taps at a time; the same bytes. The strip's columns
// must be followed by one more column (read with weight 0 where a window has an odd count).
template <int Bands>
RIRAZOVAR_AVX2 void resampleStripAvx2(const std::uint8_t* columns, const Coefficients& c, std::int64_t outWidth,
                                      std::int64_t rows, std::uint8_t* out, std::int64_t outStride)
{
    constexpr std::int64_t run = rowsPerStrip * Bands;  // bytes per column: 16 lanes per band
    alignas(16) std::uint8_t values[run];
    for (std::int64_t x = 0; x < outWidth; ++x) {
        const SplitPair* k = c.pairs.data() + x * c.pairSize;
        const std::uint8_t* source = columns + c.start[static_cast<std::size_t>(x)] * run;
        const std::int64_t pairs = (c.count[static_cast<std::size_t>(x)] + 1) / 2;
        // One group of 16 lanes after the other, so that its four sums stay in registers.
        for (int g = 0; g < Bands; ++g) {
            __m256i highSums[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
            __m256i lowSums[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
            const std::uint8_t* first = source + 16 * g;
            for (std::int64_t p = 0; p < pairs; ++p, first += 2 * run)
                accumulatePair(load16(first), load16(first + run), _mm256_set1_epi32(k[p].high),
                               _mm256_set1_epi32(k[p].low), highSums, lowSums);
            _mm_store_si128(reinterpret_cast<__m128i*>(values + 16 * g), finishLanes(highSums, lowSums));
        }
        for (std::int64_t r = 0; r < rows; ++r)
            std::memcpy(out + r * outStride + x * Bands, values + r * Bands, Bands);
    }
}
#endif

// Stores the rows of a strip column by column: all rows' bands of source column x form one run.
template <int Bands>
void toColumns(const std::uint8_t* rows, std::int64_t stride, std::int64_t count, std::int64_t width,
               std::uint8_t* columns)
{
    constexpr std::int64_t run = rowsPerStrip * Bands;
    const std::uint8_t* row[rowsPerStrip];
    for (std::int64_t r = 0; r < rowsPerStrip; ++r)
        row[r] = rows + std::min(r, count - 1) * stride;  // missing rows repeat the last one
    for (std::int64_t x = 0; x < width; ++x) {
        std::uint8_t* column = columns + x * run;
        for (std::int64_t r = 0; r < rowsPerStrip; ++r)
            for (std::int64_t b = 0; b < Bands; ++b)
                column[r * Bands + b] = row[r][x * Bands + b];
    }
}

#if defined(__x86_64__)
// toColumns<3> with gathers: the 16 rows' pixels of a column come in two gathers of 4 bytes each,
// whose RGB bytes a shuffle packs together. The last column, where a 4-byte read would pass the end
// of the last row, is copied byte by byte.
RIRAZOVAR_AVX2 void toColumns3Avx2(const std::uint8_t* rows, std::int64_t stride, std::int64_t count,
                                   std::int64_t width, std::uint8_t* columns)
{
    constexpr std::int64_t run = rowsPerStrip * 3;
    alignas(32) std::int32_t offsets[rowsPerStrip];
    for (std::int64_t r = 0; r < rowsPerStrip; ++r)
        offsets[r] = static_cast<std::int32_t>(std::min(r, count - 1) * stride);  // missing rows repeat the last one
    const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
    const __m256i second = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets + 8));
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Each 16-byte store runs 4 bytes into the next column, which is written after it.
    for (std::int64_t x = 0; x + 1 < width; ++x) {
        const auto* base = reinterpret_cast<const int*>(rows + x * 3);
        const __m256i a = _mm256_shuffle_epi8(_mm256_i32gather_epi32(base, first, 1), pack);
        const __m256i b = _mm256_shuffle_epi8(_mm256_i32gather_epi32(base, second, 1), pack);
        std::uint8_t* out = columns + x * run;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(a, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_castsi256_si128(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 36), _mm256_extracti128_si256(b, 1));
    }
    const std::int64_t x = width - 1;
    for (std::int64_t r = 0; r < rowsPerStrip; ++r)
        std::memcpy(columns + x * run + r * 3, rows + offsets[r] + x * 3, 3);
}
#endif

// Any other band count: one pixel at a time.
void resampleRowsPlain(const std::uint8_t* in, std::int64_t inStride, std::int64_t bands, const Coefficients& c,
                       std::int64_t outWidth, std::int64_t rows, std::uint8_t* out, std::int64_t outStride)
{
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t x = 0; x < outWidth; ++x) {
            const std::int32_t* k = c.weights.data() + x * c.size;
            const std::uint8_t* source = in + r * inStride + c.start[static_cast<std::size_t>(x)] * bands;
            for (std::int64_t b = 0; b < bands; ++b) {
                std::int32_t sum = roundingHalf;
                for (std::int64_t i = 0; i < c.count[static_cast<std::size_t>(x)]; ++i)
                    sum += k[i] * source[i * bands + b];
                out[r * outStride + x * bands + b] = clip8(sum);
            }
        }
}

// Resamples rows [firstRow, firstRow + rows) of the source across, into rows 0… of out.
void horizontalPass(const std::uint8_t* in, std::int64_t inWidth, std::int64_t bands, std::int64_t firstRow,
                    std::int64_t rows, const Coefficients& c, std::int64_t outWidth, std::uint8_t* out)
{
    const std::int64_t inStride = inWidth * bands;
    const std::int64_t outStride = outWidth * bands;
    const std::int64_t strips = (rows + rowsPerStrip - 1) / rowsPerStrip;
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, strips), [&](const tbb::blocked_range<std::int64_t>& range) {
        // Reused by every strip the thread resamples, in this call and later ones.
        thread_local Bytes columns;
        for (std::int64_t strip = range.begin(); strip != range.end(); ++strip) {
            const std::int64_t top = strip * rowsPerStrip;
            const std::int64_t count = std::min(rowsPerStrip, rows - top);
            const std::uint8_t* source = in + (firstRow + top) * inStride;
            std::uint8_t* target = out + top * outStride;
            if (bands != 1 && bands != 3) {
                resampleRowsPlain(source, inStride, bands, c, outWidth, count, target, outStride);
                continue;
            }
            // One column more than the image, zero, for the weight-0 partner of a window's odd last tap.
            const auto size = static_cast<std::size_t>((inWidth + 1) * rowsPerStrip * bands);
            if (columns.size() < size)
                columns.resize(size);
            std::fill_n(columns.data() + inWidth * rowsPerStrip * bands, rowsPerStrip * bands, 0);
            if (bands == 1) {
                toColumns<1>(source, inStride, count, inWidth, columns.data());
#if defined(__x86_64__)
                if (haveAvx2) {
                    resampleStripAvx2<1>(columns.data(), c, outWidth, count, target, outStride);
                    continue;
                }
#endif
                resampleStrip1(columns.data(), c, outWidth, count, target, outStride);
            } else {
#if defined(__x86_64__)
                if (haveAvx2) {
                    toColumns3Avx2(source, inStride, count, inWidth, columns.data());
                    resampleStripAvx2<3>(columns.data(), c, outWidth, count, target, outStride);
                    continue;
                }
#endif
                toColumns<3>(source, inStride, count, inWidth, columns.data());
                resampleStrip3(columns.data(), c, outWidth, count, target, outStride);
            }
        }
    });
}

// One output row of the vertical pass, in chunks that keep the sums in the first-level cache.
RIRAZOVAR_VECTOR_CLONES void resampleColumnsOfRow(const std::uint8_t* in, std::int64_t stride, const std::int32_t* k,
                                                  std::int64_t first, std::int64_t count, std::uint8_t* out)
{
    constexpr std::int64_t chunk = 1024;
    std::int32_t sums[chunk];
    for (std::int64_t left = 0; left < stride; left += chunk) {
        const std::int64_t width = std::min(chunk, stride - left);
        for (std::int64_t x = 0; x < width; ++x)
            sums[x] = roundingHalf;
        // Four source rows per sweep over the sums: a quarter of the loads and stores of the sums.
        std::int64_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const std::int32_t k0 = k[i], k1 = k[i + 1], k2 = k[i + 2], k3 = k[i + 3];
            const std::uint8_t* r0 = in + (first + i) * stride + left;
            const std::uint8_t* r1 = r0 + stride;
            const std::uint8_t* r2 = r1 + stride;
            const std::uint8_t* r3 = r2 + stride;
            for (std::int64_t x = 0; x < width; ++x)
                sums[x] += k0 * r0[x] + k1 * r1[x] + k2 * r2[x] + k3 * r3[x];
        }
        for (; i < count; ++i) {
            const std::int32_t weight = k[i];
            const std::uint8_t* row = in + (first + i) * stride + left;
            for (std::int64_t x = 0; x < width; ++x)
                sums[x] += weight * row[x];
        }
        for (std::int64_t x = 0; x < width; ++x)
            out[left + x] = clip8(sums[x]);
    }
}

#if defined(__x86_64__)
// resampleColumnsOfRow with 16-bit multiply-adds, two source rows at a time, 32 bytes per sweep; the
// bytes left over at the end of the row take the plain sums.
RIRAZOVAR_AVX2 void resampleColumnsOfRowAvx2(const std::uint8_t* in, std::int64_t stride, const std::int32_t* k,
                                             const SplitPair* pairs, std::int64_t first, std::int64_t count,
                                             std::uint8_t* out)
{
    const std::int64_t pairCount = (count + 1) / 2;
    std::int64_t left = 0;
    for (; left + 32 <= stride; left += 32) {
        __m256i highSums[2][2], lowSums[2][2];
        for (int g = 0; g < 2; ++g)
            for (int h = 0; h < 2; ++h)
                highSums[g][h] = lowSums[g][h] = _mm256_setzero_si256();
        for (std::int64_t p = 0; p < pairCount; ++p) {
            const __m256i high = _mm256_set1_epi32(pairs[p].high), low = _mm256_set1_epi32(pairs[p].low);
            const std::uint8_t* row0 = in + (first + 2 * p) * stride + left;
            // An odd last tap pairs with its own row at weight 0, never with a row past the window.
            const std::uint8_t* row1 = 2 * p + 1 < count ? row0 + stride : row0;
            for (int g = 0; g < 2; ++g)
                accumulatePair(load16(row0 + 16 * g), load16(row1 + 16 * g), high, low, highSums[g], lowSums[g]);
        }
        for (int g = 0; g < 2; ++g)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + left + 16 * g), finishLanes(highSums[g], lowSums[g]));
    }
    for (std::int64_t x = left; x < stride; ++x) {
        std::int32_t sum = roundingHalf;
        for (std::int64_t i = 0; i < count; ++i)
            sum += k[i] * in[(first + i) * stride + x];
        out[x] = clip8(sum);
    }
}
#endif

// Output rows [first, end); the source holds the rows from `shift` on.
void verticalPass(const std::uint8_t* in, std::int64_t width, std::int64_t bands, const Coefficients& c,
                  std::int64_t shift, std::int64_t first, std::int64_t end, std::uint8_t* out)
{
    const std::int64_t stride = width * bands;
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(first, end, 4), [&](const tbb::blocked_range<std::int64_t>& rows) {
        for (std::int64_t y = rows.begin(); y != rows.end(); ++y) {
            const std::int32_t* k = c.weights.data() + y * c.size;
            const std::int64_t start = c.start[static_cast<std::size_t>(y)] - shift;
            const std::int64_t count = c.count[static_cast<std::size_t>(y)];
#if defined(__x86_64__)
            if (haveAvx2) {
                resampleColumnsOfRowAvx2(in, stride, k, c.pairs.data() + y * c.pairSize, start, count, out + y * stride);
                continue;
            }
#endif
            resampleColumnsOfRow(in, stride, k, start, count, out + y * stride);
        }
    });
}

// Block averages divide by a reciprocal computed in single precision and applied in 8.24 fixed point.
std::uint32_t blockMultiplier(std::int64_t pixels)
{
    const float dividend = 4294967296.0f;
    return static_cast<std::uint32_t>(dividend / static_cast<float>(static_cast<std::uint32_t>(pixels * 256)));
}

void requireBox(PillowImage::BoxF box, std::int64_t width, std::int64_t height)
{
    if (!(0 <= box.left && box.left <= box.right && box.right <= static_cast<double>(width) && 0 <= box.top &&
          box.top <= box.bottom && box.bottom <= static_cast<double>(height)))
        throw std::invalid_argument("box outside the image");
}

}  // namespace

PillowImage::PillowImage(std::int64_t width, std::int64_t height, std::int64_t bands, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), bands_(bands), pixels_(std::make_shared<Storage>())
{
    pixels_->vector = std::move(pixels);
    pixels_->bytes = pixels_->vector;
    if (width < 0 || height < 0 || bands < 1 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(bands) !=
            pixels_->bytes.size())
        throw std::invalid_argument("pixel count does not match the image size");
}

PillowImage::PillowImage(std::int64_t width, std::int64_t height, std::array<std::uint8_t, 3> rgb)
    : PillowImage(unwritten(std::max<std::int64_t>(width, 0), std::max<std::int64_t>(height, 0), 3))
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("pixel count does not match the image size");
    // One row is filled, then copied to the others on every core: a print poster's ground is most of
    // a gigabyte of memory to touch.
    const auto rowBytes = static_cast<std::size_t>(width * 3);
    if (rowBytes == 0 || height == 0)
        return;
    std::uint8_t* pixels = data();
    for (std::size_t i = 0; i < rowBytes; i += 3)
        std::memcpy(pixels + i, rgb.data(), 3);
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(1, height, 64), [&](const tbb::blocked_range<std::int64_t>& rows) {
        for (auto y = rows.begin(); y != rows.end(); ++y)
            std::memcpy(pixels + static_cast<std::size_t>(y) * rowBytes, pixels, rowBytes);
    });
}

PillowImage::PillowImage(std::shared_ptr<Storage> storage, Size size, std::int64_t bands)
    : width_(size.width), height_(size.height), bands_(bands), pixels_(std::move(storage))
{
}

PillowImage PillowImage::grey(std::int64_t width, std::int64_t height, std::uint8_t value)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("pixel count does not match the image size");
    auto image = unwritten(width, height, 1);
    const auto bytes = image.pixels_->bytes;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, bytes.size(), std::size_t{1} << 20),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          std::memset(bytes.data() + range.begin(), value, range.size());
                      });
    return image;
}

namespace {

// Pixels of at least this many bytes are backed by huge pages where the system offers them.
constexpr std::size_t hugePageSized = std::size_t{16} << 20;

}  // namespace

// A print poster's ground and masks are hundreds of megabytes, and touching them first page by page
// costs more than drawing them (each 4 KiB page a fault, and faults of all threads queue for the
// process's memory map).
void adviseHugePages(void* data, std::size_t size)
{
    if (size < hugePageSized)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / pageSize * pageSize;
    if (begin < end)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

PillowImage PillowImage::unwritten(std::int64_t width, std::int64_t height, std::int64_t bands)
{
    const auto size = static_cast<std::size_t>(width * height * bands);
    auto storage = std::make_shared<Storage>();
    storage->unwritten = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    storage->bytes = {storage->unwritten.get(), size};
    adviseHugePages(storage->unwritten.get(), size);
    return PillowImage(std::move(storage), Size{width, height}, bands);
}

std::span<std::uint8_t> PillowImage::mutablePixels()
{
    if (pixels_.use_count() > 1)
        pixels_ = PillowImage(width_, height_, bands_, Bytes(pixels_->bytes.begin(), pixels_->bytes.end())).pixels_;
    return pixels_->bytes;
}

std::uint8_t PillowImage::operator()(std::int64_t x, std::int64_t y, std::int64_t band) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || band < 0 || band >= bands_)
        throw std::out_of_range("pixel outside the image");
    return pixels_->bytes[static_cast<std::size_t>((y * width_ + x) * bands_ + band)];
}

bool operator==(const PillowImage& a, const PillowImage& b)
{
    return a.width_ == b.width_ && a.height_ == b.height_ && a.bands_ == b.bands_ &&
           (a.pixels_ == b.pixels_ || std::ranges::equal(a.pixels(), b.pixels()));
}

PillowImage PillowImage::gray() const
{
    if (bands_ != 3)
        return *this;
    const std::size_t count = static_cast<std::size_t>(width_ * height_);
    auto result = unwritten(width_, height_, 1);
    std::uint8_t* out = result.data();
    const std::uint8_t* in = pixels().data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = in[3 * i], g = in[3 * i + 1], b = in[3 * i + 2];
        out[i] = static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    }
    return result;
}

PillowImage PillowImage::rgb() const
{
    if (bands_ != 1)
        return *this;
    const std::size_t count = pixels().size();
    auto result = unwritten(width_, height_, 3);
    std::uint8_t* out = result.data();
    const std::uint8_t* in = pixels().data();
    for (std::size_t i = 0; i < count; ++i)
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[i];
    return result;
}

PillowImage PillowImage::crop(Box box) const
{
    const std::int64_t outWidth = std::max<std::int64_t>(box.right - box.left, 0);
    const std::int64_t outHeight = std::max<std::int64_t>(box.bottom - box.top, 0);
    // The overlap of the box with the image, in output coordinates.
    const std::int64_t x0 = std::clamp<std::int64_t>(-box.left, 0, outWidth);
    const std::int64_t x1 = std::clamp<std::int64_t>(width_ - box.left, x0, outWidth);
    const std::int64_t y0 = std::clamp<std::int64_t>(-box.top, 0, outHeight);
    const std::int64_t y1 = std::clamp<std::int64_t>(height_ - box.top, y0, outHeight);
    const auto copyRows = [&](std::uint8_t* out) {
        for (std::int64_t y = y0; y < y1; ++y)
            std::memcpy(out + (y * outWidth + x0) * bands_, pixels().data() + ((box.top + y) * width_ + box.left + x0) * bands_,
                        static_cast<std::size_t>((x1 - x0) * bands_));
    };
    // A box inside the image is written whole by its rows; one reaching outside is black beyond.
    if (x0 == 0 && x1 == outWidth && y0 == 0 && y1 == outHeight) {
        auto inside = unwritten(outWidth, outHeight, bands_);
        copyRows(inside.data());
        return inside;
    }
    Bytes out(static_cast<std::size_t>(outWidth * outHeight * bands_), 0);
    copyRows(out.data());
    return PillowImage(outWidth, outHeight, bands_, std::move(out));
}

PillowImage PillowImage::reduce(std::int64_t xFactor, std::int64_t yFactor, std::optional<Box> box) const
{
    const Box b = box.value_or(Box{0, 0, width_, height_});
    if (xFactor < 1 || yFactor < 1)
        throw std::invalid_argument("reduction factor below 1");
    if (!(0 <= b.left && b.left <= b.right && b.right <= width_ && 0 <= b.top && b.top <= b.bottom &&
          b.bottom <= height_))
        throw std::invalid_argument("box outside the image");
    if (xFactor == 1 && yFactor == 1)
        return b == Box{0, 0, width_, height_} ? *this : crop(b);

    const std::int64_t outWidth = (b.right - b.left + xFactor - 1) / xFactor;
    const std::int64_t outHeight = (b.bottom - b.top + yFactor - 1) / yFactor;
    const std::int64_t bands = bands_;
    auto result = unwritten(outWidth, outHeight, bands);
    std::uint8_t* out = result.data();
    const std::uint8_t* in = pixels().data();
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, outHeight), [&](const tbb::blocked_range<std::int64_t>& rows) {
        std::vector<std::uint32_t> columnSums(static_cast<std::size_t>((b.right - b.left) * bands));
        for (std::int64_t y = rows.begin(); y != rows.end(); ++y) {
            const std::int64_t top = b.top + y * yFactor;
            const std::int64_t blockRows = std::min(b.bottom, top + yFactor) - top;
            std::fill(columnSums.begin(), columnSums.end(), 0u);
            for (std::int64_t r = 0; r < blockRows; ++r) {
                const std::uint8_t* row = in + ((top + r) * width_ + b.left) * bands;
                for (std::size_t i = 0; i < columnSums.size(); ++i)
                    columnSums[i] += row[i];
            }
            for (std::int64_t x = 0; x < outWidth; ++x) {
                const std::int64_t left = x * xFactor;
                const std::int64_t blockColumns = std::min(b.right - b.left, left + xFactor) - left;
                const std::int64_t pixels = blockColumns * blockRows;
                const std::uint32_t multiplier = blockMultiplier(pixels);
                const auto amend = static_cast<std::uint32_t>(pixels / 2);
                for (std::int64_t band = 0; band < bands; ++band) {
                    std::uint32_t sum = 0;
                    for (std::int64_t c = 0; c < blockColumns; ++c)
                        sum += columnSums[static_cast<std::size_t>((left + c) * bands + band)];
                    out[(y * outWidth + x) * bands + band] =
                        static_cast<std::uint8_t>(((sum + amend) * multiplier) >> 24);
                }
            }
        }
    });
    return result;
}

PillowImage PillowImage::resize(std::int64_t width, std::int64_t height, Filter filter, std::optional<BoxF> box,
                                std::optional<double> reducingGap) const
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("output size below 1");
    if (reducingGap && !(*reducingGap >= 1.0))
        throw std::invalid_argument("reducing gap below 1");
    const BoxF whole{0.0, 0.0, static_cast<double>(width_), static_cast<double>(height_)};
    BoxF b = box.value_or(whole);
    requireBox(b, width_, height_);
    if (width == width_ && height == height_ && b == whole)
        return *this;

    if (reducingGap) {
        // Whole-factor block averaging first, keeping at least gap × the output size, over the source
        // box grown by the filter's reach so that the resampling still sees every pixel it weighs.
        const auto factorOf = [&](double extent, std::int64_t size) {
            return std::max<std::int64_t>(static_cast<std::int64_t>(extent / static_cast<double>(size) / *reducingGap), 1);
        };
        const std::int64_t xFactor = factorOf(b.right - b.left, width);
        const std::int64_t yFactor = factorOf(b.bottom - b.top, height);
        if (xFactor > 1 || yFactor > 1) {
            const double reach = supportOf(filter) - 0.5;
            const double reachX = reach * ((b.right - b.left) / static_cast<double>(width));
            const double reachY = reach * ((b.bottom - b.top) / static_cast<double>(height));
            const Box reduceBox{
                std::max<std::int64_t>(0, static_cast<std::int64_t>(b.left - reachX)),
                std::max<std::int64_t>(0, static_cast<std::int64_t>(b.top - reachY)),
                std::min<std::int64_t>(width_, static_cast<std::int64_t>(std::ceil(b.right + reachX))),
                std::min<std::int64_t>(height_, static_cast<std::int64_t>(std::ceil(b.bottom + reachY))),
            };
            const PillowImage reduced = reduce(xFactor, yFactor, reduceBox);
            const auto fx = static_cast<double>(xFactor), fy = static_cast<double>(yFactor);
            const BoxF moved{(b.left - static_cast<double>(reduceBox.left)) / fx,
                             (b.top - static_cast<double>(reduceBox.top)) / fy,
                             (b.right - static_cast<double>(reduceBox.left)) / fx,
                             (b.bottom - static_cast<double>(reduceBox.top)) / fy};
            return reduced.resize(width, height, filter, moved);
        }
    }

    // The box is resampled in single precision.
    const auto x0 = static_cast<float>(b.left), y0 = static_cast<float>(b.top);
    const auto x1 = static_cast<float>(b.right), y1 = static_cast<float>(b.bottom);
    const bool across = width != width_ || x0 != 0.0f || x1 != static_cast<float>(width);
    const bool down = height != height_ || y0 != 0.0f || y1 != static_cast<float>(height);
    if (!across && !down)
        return *this;

    const auto verticalShared = sharedCoefficients(height_, y0, y1, height, filter);
    const Coefficients& vertical = *verticalShared;
    const std::uint8_t* source = pixels().data();
    auto result = unwritten(width, height, bands_);
    if (!across) {
        verticalPass(source, width, bands_, vertical, 0, 0, height, result.data());
        return result;
    }
    const auto horizontalShared = sharedCoefficients(width_, x0, x1, width, filter);
    const Coefficients& horizontal = *horizontalShared;
    if (!down) {
        // Every row's window is that row alone.
        horizontalPass(source, width_, bands_, 0, height, horizontal, width, result.data());
        return result;
    }

    // Output rows go in bands whose source rows, resampled across, fit one reused buffer: the
    // horizontal pass never holds a whole intermediate image, at the price of recomputing the few
    // rows that neighbouring bands share (about one in sixteen).
    const std::int64_t sourceRows = std::max<std::int64_t>(vertical.start.back() + vertical.count.back() - vertical.start.front(), 1);
    const std::int64_t bandRows = std::clamp<std::int64_t>(16 * vertical.size * height / sourceRows, 8, height);
    struct Span {
        std::int64_t top, bottom;
    };
    std::vector<Span> spans;
    std::int64_t tallest = 0;
    for (std::int64_t first = 0; first < height; first += bandRows) {
        Span span{std::numeric_limits<std::int64_t>::max(), 0};
        for (std::int64_t y = first; y < std::min(height, first + bandRows); ++y)
            if (vertical.count[static_cast<std::size_t>(y)] > 0) {
                span.top = std::min<std::int64_t>(span.top, vertical.start[static_cast<std::size_t>(y)]);
                span.bottom = std::max<std::int64_t>(span.bottom, vertical.start[static_cast<std::size_t>(y)] +
                                                                      vertical.count[static_cast<std::size_t>(y)]);
            }
        if (span.bottom <= span.top)
            span = {0, 0};
        tallest = std::max(tallest, span.bottom - span.top);
        spans.push_back(span);
    }
    const auto acrossRows = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(tallest * width * bands_));
    for (std::size_t band = 0; band < spans.size(); ++band) {
        const auto [top, bottom] = spans[band];
        horizontalPass(source, width_, bands_, top, bottom - top, horizontal, width, acrossRows.get());
        const std::int64_t first = static_cast<std::int64_t>(band) * bandRows;
        verticalPass(acrossRows.get(), width, bands_, vertical, top, first, std::min(height, first + bandRows),
                     result.data());
    }
    return result;
}

struct PillowImage::RowResize::State {
    std::int64_t sourceWidth = 0, sourceHeight = 0, bands = 0, width = 0, height = 0;
    bool across = false, down = false;
    std::shared_ptr<const Coefficients> horizontal, vertical;
    std::int64_t firstRow = 0, endRow = 0;  // the source rows the vertical windows reach
    std::int64_t received = 0;              // source rows added so far
    Bytes pending;                          // rows waiting to fill a strip of the horizontal pass
    std::int64_t pendingFirst = 0;
    std::optional<PillowImage> result;      // written row by row when there is no vertical pass
    Bytes acrossRows;                       // rows firstRow… resampled across, for the vertical pass

    // The buffer of the last resize that ended on this thread (a resize begun meanwhile on it gets a
    // fresh one): a render resizes hundreds of tiles of one size per thread, and fresh buffers of a
    // megabyte each would scatter the allocator's heaps.
    static Bytes& spareAcrossRows()
    {
        thread_local Bytes spare;
        return spare;
    }
    State() { acrossRows.swap(spareAcrossRows()); }
    ~State() { acrossRows.swap(spareAcrossRows()); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The target of source row y after the horizontal pass (or as it is without one).
    std::uint8_t* rowTarget(std::int64_t y)
    {
        const std::int64_t stride = width * bands;
        return down ? acrossRows.data() + (y - firstRow) * stride : result->data() + y * stride;
    }

    // Resamples the pending rows across into their targets.
    void flush()
    {
        const std::int64_t count = static_cast<std::int64_t>(pending.size()) / (sourceWidth * bands);
        if (count == 0)
            return;
        if (across)
            horizontalPass(pending.data(), sourceWidth, bands, 0, count, *horizontal, width, rowTarget(pendingFirst));
        else
            std::memcpy(rowTarget(pendingFirst), pending.data(), pending.size());
        pending.clear();
    }
};

PillowImage::RowResize::RowResize(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t bands,
                                  std::int64_t width, std::int64_t height, Filter filter)
    : state_(std::make_unique<State>())
{
    if (width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1 || bands < 1)
        throw std::invalid_argument("output size below 1");
    auto& s = *state_;
    s.sourceWidth = sourceWidth;
    s.sourceHeight = sourceHeight;
    s.bands = bands;
    s.width = width;
    s.height = height;
    // As resize with the whole image as the box, in single precision.
    const auto x1 = static_cast<float>(sourceWidth), y1 = static_cast<float>(sourceHeight);
    const bool same = width == sourceWidth && height == sourceHeight;
    s.across = !same && (width != sourceWidth || x1 != static_cast<float>(width));
    s.down = !same && (height != sourceHeight || y1 != static_cast<float>(height));
    if (s.across)
        s.horizontal = sharedCoefficients(sourceWidth, 0.0f, x1, width, filter);
    if (s.down) {
        s.vertical = sharedCoefficients(sourceHeight, 0.0f, y1, height, filter);
        const auto& vertical = *s.vertical;
        s.firstRow = vertical.start.front();
        s.endRow = s.firstRow;
        for (std::int64_t y = 0; y < height; ++y)
            if (vertical.count[static_cast<std::size_t>(y)] > 0)
                s.endRow = std::max<std::int64_t>(s.endRow, vertical.start[static_cast<std::size_t>(y)] +
                                                                vertical.count[static_cast<std::size_t>(y)]);
        s.acrossRows.resize(static_cast<std::size_t>(std::max<std::int64_t>(s.endRow - s.firstRow, 0) * width * bands));
    } else {
        s.endRow = sourceHeight;
        s.result = unwritten(s.across ? width : sourceWidth, sourceHeight, bands);
    }
}

PillowImage::RowResize::~RowResize() = default;

void PillowImage::RowResize::addRows(const std::uint8_t* rows, std::int64_t count)
{
    auto& s = *state_;
    const std::int64_t stride = s.sourceWidth * s.bands;
    for (std::int64_t r = 0; r < count; ++r) {
        const std::int64_t y = s.received + r;
        if (y < s.firstRow || y >= s.endRow)
            continue;  // a row no output row weighs
        if (s.pending.empty())
            s.pendingFirst = y;
        s.pending.insert(s.pending.end(), rows + r * stride, rows + (r + 1) * stride);
        if (static_cast<std::int64_t>(s.pending.size()) >= rowsPerStrip * stride)
            s.flush();
    }
    s.received += count;
}

PillowImage PillowImage::RowResize::finish()
{
    auto& s = *state_;
    if (s.received < s.sourceHeight)
        throw std::logic_error("rows missing from a resize");
    s.flush();
    if (!s.down)
        return std::move(*s.result);
    auto result = unwritten(s.width, s.height, s.bands);
    verticalPass(s.acrossRows.data(), s.width, s.bands, *s.vertical, s.firstRow, 0, s.height, result.data());
    return result;
}

std::optional<PillowImage::Size> PillowImage::thumbnailSize(std::int64_t maxWidth, std::int64_t maxHeight) const
{
    if (maxWidth >= width_ && maxHeight >= height_)
        return std::nullopt;
    const double aspect = static_cast<double>(width_) / static_cast<double>(height_);
    // The nearer of floor and ceil by the key, floor on a tie, at least 1.
    const auto nearest = [](double value, auto key) {
        const auto low = static_cast<std::int64_t>(std::floor(value));
        const auto high = static_cast<std::int64_t>(std::ceil(value));
        return std::max<std::int64_t>(key(high) < key(low) ? high : low, 1);
    };
    const auto mx = static_cast<double>(maxWidth), my = static_cast<double>(maxHeight);
    if (mx / my >= aspect) {
        const auto key = [&](std::int64_t n) { return std::fabs(aspect - static_cast<double>(n) / my); };
        return Size{nearest(my * aspect, key), maxHeight};
    }
    const auto key = [&](std::int64_t n) { return n == 0 ? 0.0 : std::fabs(aspect - mx / static_cast<double>(n)); };
    return Size{maxWidth, nearest(mx / aspect, key)};
}

PillowImage PillowImage::thumbnail(std::int64_t maxWidth, std::int64_t maxHeight) const
{
    const auto size = thumbnailSize(maxWidth, maxHeight);
    if (!size || (size->width == width_ && size->height == height_))
        return *this;
    return resize(size->width, size->height, Filter::bicubic, std::nullopt, 2.0);
}

}  // namespace rirazovar
