#include "engine/imaging/image_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/localization.h"
#include "engine/imaging/image_decoding.h"
#include "engine/imaging/png_encoding.h"
#include "engine/imaging/png_rows.h"

namespace rirazovar::ImageFiles {

namespace {

using Bytes = std::vector<std::uint8_t>;
using ImageDecoding::ColourModel;
using ImageDecoding::DecodedImage;
using ImageDecoding::DecodeFailure;

// The largest file read whole into memory; anything bigger cannot hold an image within the pixel bound.
constexpr std::int64_t maxFileBytes = std::int64_t{1} << 31;

// The message with the path for "%1" and the reason, when it has one, for "%2".
ReadError errorWithPath(std::string_view english, const std::filesystem::path& path, std::string_view reason = {})
{
    std::string text = localized(english);
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, path.string());
    if (const auto at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, reason);
    return ReadError(std::move(text));
}

// A write the file system refused, with its reason ("No space left on device").
ReadError cannotWrite(const std::filesystem::path& path, std::error_code error)
{
    return errorWithPath("cannot write %1: %2", path, error.message());
}

ReadError cannotIdentify(const std::filesystem::path& path)
{
    return errorWithPath("cannot identify image file '%1'", path);
}

// Reads the whole file into bytes, reusing their storage; false when it is no readable regular file
// within the size bound (a FIFO is refused without waiting for a writer).
bool readWholeFile(const std::filesystem::path& path, Bytes& bytes)
{
    try {
        ReadableFile file(path);
        if (file.size() > maxFileBytes)
            return false;
        bytes.resize(static_cast<std::size_t>(file.size()));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t count = file.read(std::span(bytes).subspan(done));
            if (count == 0)
                break;
            done += count;
        }
        bytes.resize(done);  // a file that shrank while being read is read as far as it goes
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        return false;  // the caller's error names the file
    }
}

// A buffer the thread keeps between calls, lent to one call at a time (a nested call gets a fresh
// one): a render reads hundreds of tile files of about one size per thread, and fresh buffers of a
// megabyte each would scatter the allocator's heaps.
template <int Slot>
struct LentBuffer {
    Bytes bytes;
    LentBuffer() { bytes.swap(spare()); }
    ~LentBuffer() { bytes.swap(spare()); }
    LentBuffer(const LentBuffer&) = delete;
    LentBuffer& operator=(const LentBuffer&) = delete;

private:
    static Bytes& spare()
    {
        thread_local Bytes kept;
        return kept;
    }
};

std::optional<Bytes> readWholeFile(const std::filesystem::path& path)
{
    Bytes bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    return bytes;
}

DecodedImage decodeFile(const std::filesystem::path& path, bool forShowing)
{
    const auto bytes = readWholeFile(path);
    if (!bytes)
        throw cannotIdentify(path);
    try {
        return ImageDecoding::decode(*bytes, forShowing);
    } catch (const DecodeFailure& failure) {
        // Reading as stored has no separate decode step to fail: every failure is "cannot identify".
        if (forShowing && failure.stage == DecodeFailure::Stage::pixels)
            throw errorWithPath("cannot decode image file '%1'", path);
        throw cannotIdentify(path);
    } catch (const std::bad_alloc&) {
        if (forShowing)
            throw errorWithPath("cannot decode image file '%1'", path);
        throw cannotIdentify(path);
    }
}

std::uint8_t timesAlpha(std::uint8_t value, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

// The colour channels of a gray or RGB image, drawn over black. Opaque pixels are taken over as they are.
PillowImage storedColours(DecodedImage& image)
{
    const int channels = image.channels();
    const int colours = image.model == ColourModel::gray ? 1 : 3;
    const std::size_t count = static_cast<std::size_t>(image.width * image.height);
    if (!image.alpha)
        return PillowImage(image.width, image.height, colours, std::move(image.pixels));
    Bytes out(count * static_cast<std::size_t>(colours));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image.pixels.data() + i * static_cast<std::size_t>(channels);
        for (int c = 0; c < colours; ++c)
            out[i * static_cast<std::size_t>(colours) + static_cast<std::size_t>(c)] = timesAlpha(p[c], p[colours]);
    }
    return PillowImage(image.width, image.height, colours, std::move(out));
}

// Device CMYK without a profile: each ink takes its share of the light away.
PillowImage plainCmykToRgb(const DecodedImage& image)
{
    const std::size_t count = static_cast<std::size_t>(image.width * image.height);
    Bytes out(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image.pixels.data() + i * 4;
        const auto light = [&](int c) { return image.invertedCmyk ? p[c] : 255 - p[c]; };
        for (int c = 0; c < 3; ++c)
            out[i * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((light(c) * light(3) + 127) / 255);
    }
    return PillowImage(image.width, image.height, 3, std::move(out));
}

// The image converted through its embedded profile into sRGB, over black; absent when the file has
// no profile, or one that does not parse or does not fit the pixels' colour model (such a profile is
// ignored, as viewers do).
std::optional<PillowImage> profiledToSrgb(const DecodedImage& image)
{
    if (image.iccProfile.empty())
        return std::nullopt;
    std::unique_ptr<void, decltype(&cmsCloseProfile)> input(
        cmsOpenProfileFromMem(image.iccProfile.data(), static_cast<cmsUInt32Number>(image.iccProfile.size())),
        cmsCloseProfile);
    if (!input)
        return std::nullopt;
    cmsUInt32Number format = 0;
    const cmsColorSpaceSignature space = cmsGetColorSpace(input.get());
    switch (image.model) {
    case ColourModel::gray:
        if (space != cmsSigGrayData)
            return std::nullopt;
        format = image.alpha ? TYPE_GRAYA_8 : TYPE_GRAY_8;
        break;
    case ColourModel::rgb:
        if (space != cmsSigRgbData)
            return std::nullopt;
        format = image.alpha ? TYPE_RGBA_8 : TYPE_RGB_8;
        break;
    case ColourModel::cmyk:
        if (space != cmsSigCmykData)
            return std::nullopt;
        format = image.invertedCmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        break;
    }
    std::unique_ptr<void, decltype(&cmsCloseProfile)> srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    // No cache: the transform is shared by the threads converting row ranges.
    std::unique_ptr<void, decltype(&cmsDeleteTransform)> transform(
        cmsCreateTransform(input.get(), format, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE),
        cmsDeleteTransform);
    if (!transform)
        return std::nullopt;
    const std::size_t inStride = static_cast<std::size_t>(image.width * image.channels());
    const std::size_t outStride = static_cast<std::size_t>(image.width * 3);
    Bytes out(outStride * static_cast<std::size_t>(image.height));
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, image.height, 16), [&](const auto& rows) {
        for (auto y = rows.begin(); y != rows.end(); ++y)
            cmsDoTransform(transform.get(), image.pixels.data() + static_cast<std::size_t>(y) * inStride,
                           out.data() + static_cast<std::size_t>(y) * outStride,
                           static_cast<cmsUInt32Number>(image.width));
    });
    if (image.alpha) {
        const int channels = image.channels();
        for (std::size_t i = 0; i < out.size() / 3; ++i) {
            const std::uint8_t alpha = image.pixels[i * static_cast<std::size_t>(channels) +
                                                    static_cast<std::size_t>(channels - 1)];
            for (std::size_t c = 0; c < 3; ++c)
                out[i * 3 + c] = timesAlpha(out[i * 3 + c], alpha);
        }
    }
    return PillowImage(image.width, image.height, 3, std::move(out));
}

// Turns and mirrors the image as an EXIF orientation asks, so that it comes out upright.
PillowImage oriented(const PillowImage& image, int orientation)
{
    if (orientation <= 1 || orientation > 8)
        return image;
    const std::int64_t w = image.width(), h = image.height(), bands = image.bands();
    const bool swaps = orientation >= 5;
    const std::int64_t outWidth = swaps ? h : w, outHeight = swaps ? w : h;
    // Output pixel (x, y) is source pixel origin + y × down + x × across (pixel indices).
    const std::int64_t last = (h - 1) * w;
    const struct {
        std::int64_t origin, down, across;
    } walks[] = {
        {w - 1, w, -1},          // 2: mirrored left to right
        {last + w - 1, -w, -1},  // 3: turned half round
        {last, -w, 1},           // 4: mirrored top to bottom
        {0, 1, w},               // 5: mirrored along the main diagonal
        {last, 1, -w},           // 6: a quarter turn clockwise
        {last + w - 1, -1, -w},  // 7: mirrored along the other diagonal
        {w - 1, -1, w},          // 8: a quarter turn anticlockwise
    };
    const auto walk = walks[orientation - 2];
    Bytes out(image.pixels().size());
    const std::uint8_t* in = image.pixels().data();
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, outHeight, 16), [&](const auto& rows) {
        for (auto y = rows.begin(); y != rows.end(); ++y) {
            const std::uint8_t* source = in + (walk.origin + y * walk.down) * bands;
            std::uint8_t* target = out.data() + y * outWidth * bands;
            for (std::int64_t x = 0; x < outWidth; ++x)
                std::memcpy(target + x * bands, source + x * walk.across * bands, static_cast<std::size_t>(bands));
        }
    });
    return PillowImage(outWidth, outHeight, bands, std::move(out));
}

template <typename Convert>
PillowImage handOver(Convert convert)
{
    try {
        return convert();
    } catch (const std::bad_alloc&) {
        throw ReadError(localized("cannot convert image"));
    }
}

// ---- writing -------------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void filesJpegFatal(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

struct JpegWriting {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
    ~JpegWriting()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

// Kept apart from its caller so that nothing it changes lives in the frame that setjmp returns to.
bool writeJpeg(JpegWriting& writing, const PillowImage& image, int quality)
{
    if (setjmp(writing.errors.jump))
        return false;
    jpeg_create_compress(&writing.info);
    writing.created = true;
    jpeg_mem_dest(&writing.info, &writing.buffer, &writing.size);
    writing.info.image_width = static_cast<JDIMENSION>(image.width());
    writing.info.image_height = static_cast<JDIMENSION>(image.height());
    writing.info.input_components = static_cast<int>(image.bands());
    writing.info.in_color_space = image.bands() == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&writing.info);
    jpeg_set_quality(&writing.info, quality, TRUE);
    jpeg_start_compress(&writing.info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(image.width() * image.bands());
    while (writing.info.next_scanline < writing.info.image_height) {
        // The library never writes through its row pointers when compressing.
        JSAMPROW row = const_cast<std::uint8_t*>(image.pixels().data()) + writing.info.next_scanline * stride;
        jpeg_write_scanlines(&writing.info, &row, 1);
    }
    jpeg_finish_compress(&writing.info);
    return true;
}

std::optional<Bytes> encodeJpeg(const PillowImage& image, int quality)
{
    auto writing = std::make_unique<JpegWriting>();
    writing->info.err = jpeg_std_error(&writing->errors.manager);
    writing->errors.manager.error_exit = filesJpegFatal;
    if (!writeJpeg(*writing, image, std::clamp(quality, 0, 100)))
        return std::nullopt;
    return Bytes(writing->buffer, writing->buffer + writing->size);
}

std::optional<Bytes> encodePng(const PillowImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = image.bands() == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels().data(), 0, nullptr))
        return std::nullopt;
    Bytes bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels().data(), 0, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// Only gray and RGB have a file form; an empty image has none either.
bool encodable(const PillowImage& image)
{
    return (image.bands() == 1 || image.bands() == 3) && image.width() >= 1 && image.height() >= 1;
}

// The parallel PNG writer also takes RGB with alpha.
bool pngEncodable(std::int64_t width, std::int64_t height, std::int64_t bands)
{
    return (bands == 1 || bands == 3 || bands == 4) && width >= 1 && height >= 1;
}

}  // namespace

// A FileReplacement whose failures are the image writers' own: "cannot write <path>: <reason>".
class ImageFileReplacement {
public:
    explicit ImageFileReplacement(const std::filesystem::path& target) : file_(created(target)) {}

    void write(std::span<const std::uint8_t> bytes)
    {
        try {
            file_.write(bytes);
        } catch (const std::system_error& error) {
            throw cannotWrite(file_.target(), error.code());
        }
    }

    // Flushes the file to the disk and puts it in place of the target.
    void commit()
    {
        try {
            file_.commit();
        } catch (const std::system_error& error) {
            throw cannotWrite(file_.target(), error.code());
        }
    }

private:
    static FileReplacement created(const std::filesystem::path& target)
    {
        // Only the file's own creation is a write failure; the folders' errors pass on as they are.
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path());
        try {
            return FileReplacement(target);
        } catch (const std::system_error& error) {
            throw cannotWrite(target, error.code());
        }
    }

    FileReplacement file_;
};

namespace {

void replaceWith(const std::filesystem::path& path, const Bytes& bytes)
{
    ImageFileReplacement file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace

PillowImage rawPixels(const std::filesystem::path& path)
{
    DecodedImage image = decodeFile(path, false);
    return handOver([&] {
        if (image.model == ColourModel::cmyk)
            return profiledToSrgb(image).value_or(plainCmykToRgb(image));
        return storedColours(image);
    });
}

PillowImage rawPixelsResized(const std::filesystem::path& path, std::int64_t width, std::int64_t height,
                             PillowImage::Filter filter)
{
    const PillowImage::Size size{width, height};
    return std::move(rawPixelsResized(path, std::span(&size, 1), filter).images.front());
}

namespace {

// Reads the file into `bytes` and starts its rows, decoded at the smallest scale that covers cover
// width × height (the stored size without one); leaves `rows` empty when it is no grey or RGB JPEG,
// which is decoded whole, as rawPixels does. The rows read `bytes`: they must outlive them.
void filesStartJpegRows(const std::filesystem::path& path, Bytes& bytes, std::optional<ImageDecoding::JpegRows>& rows,
                   std::int64_t coverWidth = std::numeric_limits<std::int64_t>::max(),
                   std::int64_t coverHeight = std::numeric_limits<std::int64_t>::max())
{
    if (!readWholeFile(path, bytes))
        throw cannotIdentify(path);
    try {
        rows.emplace(bytes, coverWidth, coverHeight);
    } catch (const DecodeFailure&) {
        // not a grey or RGB JPEG
    }
}

}  // namespace

ResizedPixels rawPixelsResized(const std::filesystem::path& path, std::span<const PillowImage::Size> sizes,
                               PillowImage::Filter filter)
{
    LentBuffer<0> file;
    std::optional<ImageDecoding::JpegRows> rows;
    filesStartJpegRows(path, file.bytes, rows);
    ResizedPixels resized;
    resized.images.reserve(sizes.size());
    if (!rows) {
        const auto image = rawPixels(path);
        resized.stored = {image.width(), image.height()};
        for (const auto& size : sizes)
            resized.images.push_back(image.width() == size.width && image.height() == size.height
                                         ? image
                                         : image.resize(size.width, size.height, filter));
        return resized;
    }
    resized.stored = {rows->width(), rows->height()};
    try {
        // Every size takes the rows as they are decoded: the file is decoded once.
        std::vector<std::unique_ptr<PillowImage::RowResize>> resizes;
        for (const auto& size : sizes)
            resizes.push_back(std::make_unique<PillowImage::RowResize>(rows->width(), rows->height(), rows->channels(),
                                                                       size.width, size.height, filter));
        constexpr std::int64_t chunk = 16;
        LentBuffer<1> rowsRead;
        auto& buffer = rowsRead.bytes;
        buffer.resize(static_cast<std::size_t>(chunk * rows->width() * rows->channels()));
        while (const auto count = rows->read(buffer.data(), chunk))
            for (auto& resize : resizes)
                resize->addRows(buffer.data(), count);
        for (auto& resize : resizes)
            resized.images.push_back(resize->finish());
        return resized;
    } catch (const DecodeFailure&) {
        throw cannotIdentify(path);
    } catch (const std::bad_alloc&) {
        throw cannotIdentify(path);
    }
}

PillowImage rawPixelsCovering(const std::filesystem::path& path, std::int64_t width, std::int64_t height)
{
    LentBuffer<0> file;
    std::optional<ImageDecoding::JpegRows> rows;
    filesStartJpegRows(path, file.bytes, rows, width, height);
    if (!rows)
        return rawPixels(path);
    try {
        const std::int64_t stride = rows->width() * rows->channels();
        Bytes pixels(static_cast<std::size_t>(stride * rows->height()));
        for (std::int64_t done = 0; done < rows->height();) {
            const auto count = rows->read(pixels.data() + done * stride, rows->height() - done);
            if (count == 0)
                throw cannotIdentify(path);  // the decoder ended before the last row
            done += count;
        }
        return PillowImage(rows->width(), rows->height(), rows->channels(), std::move(pixels));
    } catch (const DecodeFailure&) {
        throw cannotIdentify(path);
    } catch (const std::bad_alloc&) {
        throw cannotIdentify(path);
    }
}

PixelsAndProfile rawPixelsAndProfile(const std::filesystem::path& path)
{
    DecodedImage image = decodeFile(path, false);
    std::optional<Bytes> profile;
    if (image.model == ColourModel::rgb && !image.iccProfile.empty()) {
        // A profile Little CMS cannot read, or one of another model, is ignored, as viewers do.
        std::unique_ptr<void, decltype(&cmsCloseProfile)> parsed(
            cmsOpenProfileFromMem(image.iccProfile.data(), static_cast<cmsUInt32Number>(image.iccProfile.size())),
            cmsCloseProfile);
        if (parsed && cmsGetColorSpace(parsed.get()) == cmsSigRgbData)
            profile = std::move(image.iccProfile);
    }
    PillowImage pixels = handOver([&] {
        if (image.model == ColourModel::cmyk)
            return profiledToSrgb(image).value_or(plainCmykToRgb(image));
        return storedColours(image).rgb();
    });
    return {std::move(pixels), std::move(profile)};
}

struct RawRows::Decoding {
    explicit Decoding(const std::filesystem::path& path) : png(path) {}
    ImageDecoding::PngRows png;
    Bytes grey;  // a grey file's rows before they become R, G, B
};

RawRows::RawRows(const std::filesystem::path& path) : path_(path)
{
    try {
        decoding_ = std::make_unique<Decoding>(path);
    } catch (const DecodeFailure&) {
        // not a PNG the row decoder takes: decoded whole below
    } catch (const std::filesystem::filesystem_error&) {
        // no readable file: the whole decoding says so in its own words
    }
    if (decoding_) {
        width_ = decoding_->png.width();
        height_ = decoding_->png.height();
        return;
    }
    PixelsAndProfile whole = rawPixelsAndProfile(path);
    width_ = whole.image.width();
    height_ = whole.image.height();
    profile_ = std::move(whole.profile);
    whole_ = std::move(whole.image);
}

RawRows::RawRows(PillowImage image, std::optional<std::vector<std::uint8_t>> profile)
    : width_(image.width()), height_(image.height()), profile_(std::move(profile)), whole_(image.rgb())
{
    if (whole_->bands() != 3)
        throw std::invalid_argument("the rows of a grey or RGB image");
}

RawRows::~RawRows() = default;
RawRows::RawRows(RawRows&&) noexcept = default;
RawRows& RawRows::operator=(RawRows&&) noexcept = default;

std::int64_t RawRows::read(std::uint8_t* out, std::int64_t rows)
{
    rows = take(batch_, rows);
    decode(batch_, out);
    return rows;
}

std::int64_t RawRows::take(Batch& batch, std::int64_t rows)
{
    rows = std::clamp<std::int64_t>(rows, 0, height_ - rowsTaken_);
    batch.first = rowsTaken_;
    batch.rows = rows;
    if (decoding_) {
        try {
            (void)decoding_->png.inflate(batch.stored, rows);
        } catch (const DecodeFailure&) {
            throw cannotIdentify(path_);
        } catch (const std::filesystem::filesystem_error&) {
            throw cannotIdentify(path_);
        }
    }
    rowsTaken_ += rows;
    return rows;
}

void RawRows::decode(const Batch& batch, std::uint8_t* out)
{
    const auto rowBytes = static_cast<std::size_t>(width_ * 3);
    if (whole_) {
        std::memcpy(out, whole_->pixels().data() + static_cast<std::size_t>(batch.first) * rowBytes,
                    static_cast<std::size_t>(batch.rows) * rowBytes);
        return;
    }
    try {
        auto& png = decoding_->png;
        if (png.channels() == 3) {
            png.unfilter(batch.stored, out);
            return;
        }
        // Each grey value becomes the three of its pixel, as rawPixelsAndProfile gives it.
        auto& grey = decoding_->grey;
        grey.resize(static_cast<std::size_t>(batch.rows * width_));
        png.unfilter(batch.stored, grey.data());
        for (std::size_t i = 0; i < grey.size(); ++i)
            std::memset(out + 3 * i, grey[i], 3);
    } catch (const DecodeFailure&) {
        throw cannotIdentify(path_);
    }
}

PillowImage openPhoto(const std::filesystem::path& path)
{
    DecodedImage image = decodeFile(path, true);
    return handOver([&] {
        auto srgb = profiledToSrgb(image);
        if (!srgb)
            srgb = image.model == ColourModel::cmyk ? plainCmykToRgb(image) : storedColours(image).rgb();
        return oriented(*srgb, image.orientation);
    });
}

std::optional<std::vector<std::uint8_t>> jpegData(const PillowImage& image, int quality)
{
    if (!encodable(image))
        return std::nullopt;
    return encodeJpeg(image, quality);
}

void save(const PillowImage& image, const std::filesystem::path& path, std::optional<int> quality)
{
    std::string extension = path.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::string lowered = extension;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool jpeg = lowered == "jpg" || lowered == "jpeg";

    if (!encodable(image))
        throw ReadError(localized("cannot encode image"));
    const auto encoded = jpeg ? encodeJpeg(image, quality.value_or(75)) : encodePng(image);
    if (!encoded)
        throw errorWithPath("cannot write %1", path);
    replaceWith(path, *encoded);
}

PngWriting::PngWriting(const std::filesystem::path& path, std::int64_t width, std::int64_t height,
                       std::int64_t bands, Dpi dpi)
{
    if (!pngEncodable(width, height, bands))
        throw ReadError(localized("cannot encode image"));
    path_ = path;
    file_ = std::make_unique<ImageFileReplacement>(path);
    encoder_ = std::make_unique<PngEncoding::StripEncoder>(
        width, height, bands, dpi.value, [file = file_.get()](std::span<const std::uint8_t> bytes) { file->write(bytes); });
}

// The encoder goes first: it waits for its strips, which may still be writing into the file.
PngWriting::~PngWriting() { encoder_.reset(); }

void PngWriting::rowsFinished(const PillowImage& image, std::int64_t rows)
{
    encoder_->rowsFinished(image.pixels(), rows);
}

void PngWriting::commit(const PillowImage& image)
{
    try {
        encoder_->finish(image.pixels());
    } catch (const std::runtime_error&) {
        throw errorWithPath("cannot write %1", path_);
    }
    encoder_.reset();
    file_->commit();
}

void save(const PillowImage& image, const std::filesystem::path& path, Dpi dpi)
{
    PngWriting writing(path, image.width(), image.height(), image.bands(), dpi);
    writing.commit(image);
}

}  // namespace rirazovar::ImageFiles
