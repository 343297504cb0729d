// The show copy of a stored video. The first video track is decoded with the decoder's own threads;
// each frame that the copy shows is turned upright by the track's display matrix and scaled into the
// 720-pixel box, the frames are resampled to 30 per second (each copy frame shows the latest source
// frame begun by its time), and encoded as H.264 through libx264 into MPEG-4 with its index at the
// front. Only the current and the next source frames are held; the sound is never read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/selection/h264_movie_writer.h"
#include "engine/selection/media_handles.h"
#include "engine/selection/movie_file.h"
#include "engine/selection/videos.h"

namespace rirazovar::Videos {

namespace {

constexpr std::int64_t screenBox = 720;
constexpr int copyFramesPerSecond = 30;
constexpr double longestCopySeconds = 12.0;
constexpr std::int64_t copyBitRate = 2'500'000;
// Times closer than this count as the same instant: a source frame at exactly n / 30 seconds is
// shown by copy frame n whatever rounding its time base brought.
constexpr double sameInstant = 1e-9;

EngineError notPrepared(const std::string& reason)
{
    return EngineError(localized("This video could not be prepared. ") + reason);
}

// A media-library result that is an error ends the copy with the library's text.
int checked(int result)
{
    if (result < 0)
        throw notPrepared(mediaErrorText(result));
    return result;
}

using media::Codec;
using media::Frame;
using media::Packet;

template <typename Pointer>
Pointer allocated(Pointer pointer)
{
    if (!pointer)
        throw notPrepared(mediaErrorText(AVERROR(ENOMEM)));
    return pointer;
}

Frame pictureFrame(std::int64_t width, std::int64_t height)
{
    Frame frame = allocated(Frame(av_frame_alloc()));
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = static_cast<int>(width);
    frame->height = static_cast<int>(height);
    checked(av_frame_get_buffer(frame.get(), 0));
    return frame;
}

// A decoded source frame, the time it begins in seconds, and its place in decoding order.
struct SourceFrame {
    Frame picture;
    double time = 0;
    std::int64_t serial = 0;
};

// The frames of one track in presentation order; every other track of the movie is skipped unread.
class SourceFrames {
public:
    SourceFrames(AVFormatContext* movie, int track) : movie_(movie), track_(track), stream_(movie->streams[track])
    {
        for (unsigned i = 0; i < movie->nb_streams; ++i)
            movie->streams[i]->discard = static_cast<int>(i) == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (codec == nullptr)
            throw notPrepared(mediaErrorText(AVERROR_DECODER_NOT_FOUND));
        decoder_ = allocated(Codec(avcodec_alloc_context3(codec)));
        checked(avcodec_parameters_to_context(decoder_.get(), stream_->codecpar));
        decoder_->pkt_timebase = stream_->time_base;
        decoder_->thread_count = 0;  // one per core
        decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        checked(avcodec_open2(decoder_.get(), codec, nullptr));
        packet_ = allocated(Packet(av_packet_alloc()));
    }

    // The next frame; none after the last.
    std::optional<SourceFrame> next()
    {
        Frame picture = allocated(Frame(av_frame_alloc()));
        while (true) {
            const int received = avcodec_receive_frame(decoder_.get(), picture.get());
            if (received == 0)
                break;
            if (received == AVERROR_EOF)
                return std::nullopt;
            if (received != AVERROR(EAGAIN))
                checked(received);
            feed();
        }
        const std::int64_t stamp = picture->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE)
            lastTime_ = static_cast<double>(stamp) * av_q2d(stream_->time_base);
        return SourceFrame{std::move(picture), lastTime_, serial_++};
    }

private:
    // Hands the decoder the track's next packet, or the end of the track.
    void feed()
    {
        while (true) {
            const int read = av_read_frame(movie_, packet_.get());
            if (read == AVERROR_EOF) {
                checked(avcodec_send_packet(decoder_.get(), nullptr));
                return;
            }
            checked(read);
            if (packet_->stream_index != track_) {
                av_packet_unref(packet_.get());
                continue;
            }
            // A sample cut short by the end of the file would decode to a damaged picture.
            const bool damaged = (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
            const int sent = damaged ? AVERROR_INVALIDDATA : avcodec_send_packet(decoder_.get(), packet_.get());
            av_packet_unref(packet_.get());
            checked(sent);
            return;
        }
    }

    AVFormatContext* movie_;
    int track_;
    AVStream* stream_;
    Codec decoder_;
    Packet packet_;
    double lastTime_ = 0;
    std::int64_t serial_ = 0;
};

// Turns source frames upright and fits them into the copy's frame size. A display matrix that only
// turns by quarter turns or mirrors (every camera's) scales the frame with libswscale and then moves
// the small scaled planes into place; any other matrix maps every copy pixel back into the source.
class Upright {
public:
    Upright(const MovieFile::Transform& transform, MovieFile::Size natural, Size output)
        : transform_(transform), natural_(natural), output_(output), bounds_(transform.bounds(natural))
    {
        const auto zero = [](double value) { return std::abs(value) < 1e-12; };
        if (zero(transform.b) && zero(transform.c)) {
            quarterTurns_ = true;
        } else if (zero(transform.a) && zero(transform.d)) {
            quarterTurns_ = true;
            swapped_ = true;
        }
        determinant_ = transform.a * transform.d - transform.b * transform.c;
        if (quarterTurns_) {
            // Mirrors along the copy's own axes, read off the signs of the matrix.
            flipX_ = swapped_ ? transform.c < 0 : transform.a < 0;
            flipY_ = swapped_ ? transform.b < 0 : transform.d < 0;
            if (swapped_ || flipX_ || flipY_)
                scaled_ = swapped_ ? pictureFrame(output.height, output.width) : pictureFrame(output.width, output.height);
        }
    }

    [[nodiscard]] bool usable() const { return std::abs(determinant_) > 1e-12; }

    void convert(const AVFrame& source, AVFrame& output)
    {
        if (quarterTurns_) {
            if (!scaled_) {
                scale(source, output);
                return;
            }
            checked(av_frame_make_writable(scaled_.get()));
            scale(source, *scaled_);
            for (int plane = 0; plane < 3; ++plane)
                orient(*scaled_, output, plane);
        } else {
            if (!whole_ || whole_->width != source.width || whole_->height != source.height)
                whole_ = pictureFrame(source.width, source.height);
            checked(av_frame_make_writable(whole_.get()));
            scale(source, *whole_);
            for (int plane = 0; plane < 3; ++plane)
                warp(*whole_, output, plane);
        }
    }

private:
    // libswscale from any decoded format and size into 8-bit 4:2:0 of the target's size, in video
    // range; a full-range source is brought into it.
    void scale(const AVFrame& source, AVFrame& target)
    {
        const auto format = static_cast<AVPixelFormat>(source.format);
        scaler_.reset(sws_getCachedContext(scaler_.release(), source.width, source.height, format, target.width,
                                           target.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler_)
            throw notPrepared(mediaErrorText(AVERROR(EINVAL)));
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
        const bool fullRange = source.color_range == AVCOL_RANGE_JPEG ||
                               (descriptor != nullptr && std::string_view(descriptor->name).starts_with("yuvj"));
        const int* coefficients = sws_getCoefficients(source.colorspace);
        // Fails only for formats without colour details (RGB sources keep their own conversion).
        (void)sws_setColorspaceDetails(scaler_.get(), coefficients, fullRange ? 1 : 0, coefficients, 0, 0, 1 << 16,
                                       1 << 16);
        checked(sws_scale(scaler_.get(), source.data, source.linesize, 0, source.height, target.data, target.linesize));
    }

    // One plane of the scaled frame moved into the copy: turned by a quarter turn and/or mirrored.
    void orient(const AVFrame& scaled, AVFrame& output, int plane) const
    {
        const int shift = plane == 0 ? 0 : 1;
        const int width = output.width >> shift, height = output.height >> shift;
        const int scaledWidth = scaled.width >> shift, scaledHeight = scaled.height >> shift;
        const std::uint8_t* from = scaled.data[plane];
        const int fromStride = scaled.linesize[plane];
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = output.data[plane] + static_cast<std::ptrdiff_t>(y) * output.linesize[plane];
            const int oy = flipY_ ? height - 1 - y : y;
            for (int x = 0; x < width; ++x) {
                const int ox = flipX_ ? width - 1 - x : x;
                // Swapped: the copy's columns are the scaled frame's rows.
                const int sx = swapped_ ? std::min(oy, scaledWidth - 1) : ox;
                const int sy = swapped_ ? std::min(ox, scaledHeight - 1) : oy;
                row[x] = from[static_cast<std::ptrdiff_t>(sy) * fromStride + sx];
            }
        }
    }

    // One plane of the copy, every pixel mapped back through the inverse matrix into the source and
    // sampled bilinearly; what lies outside the source is black.
    void warp(const AVFrame& whole, AVFrame& output, int plane) const
    {
        const int shift = plane == 0 ? 0 : 1;
        const int width = output.width >> shift, height = output.height >> shift;
        const int sourceWidth = (whole.width + shift) >> shift, sourceHeight = (whole.height + shift) >> shift;
        const std::uint8_t blank = plane == 0 ? 16 : 128;
        const double scaleX = static_cast<double>(output_.width) / bounds_.width;
        const double scaleY = static_cast<double>(output_.height) / bounds_.height;
        const double frameX = whole.width / natural_.width, frameY = whole.height / natural_.height;
        const MovieFile::Transform& m = transform_;
        const std::uint8_t* from = whole.data[plane];
        const int fromStride = whole.linesize[plane];
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = output.data[plane] + static_cast<std::ptrdiff_t>(y) * output.linesize[plane];
            for (int x = 0; x < width; ++x) {
                // The pixel's centre in upright coordinates, then in the stored frame's.
                const double u = ((x + 0.5) * (1 << shift)) / scaleX + bounds_.x - m.tx;
                const double v = ((y + 0.5) * (1 << shift)) / scaleY + bounds_.y - m.ty;
                const double px = (m.d * u - m.c * v) / determinant_ * frameX / (1 << shift) - 0.5;
                const double py = (-m.b * u + m.a * v) / determinant_ * frameY / (1 << shift) - 0.5;
                if (px < -0.5 || py < -0.5 || px > sourceWidth - 0.5 || py > sourceHeight - 0.5) {
                    row[x] = blank;
                    continue;
                }
                const double cx = std::clamp(px, 0.0, sourceWidth - 1.0), cy = std::clamp(py, 0.0, sourceHeight - 1.0);
                const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
                const int x1 = std::min(x0 + 1, sourceWidth - 1), y1 = std::min(y0 + 1, sourceHeight - 1);
                const double fx = cx - x0, fy = cy - y0;
                const auto at = [&](int sx, int sy) { return from[static_cast<std::ptrdiff_t>(sy) * fromStride + sx]; };
                const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                row[x] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
            }
        }
    }

    MovieFile::Transform transform_;
    MovieFile::Size natural_;
    Size output_;
    MovieFile::Rectangle bounds_;
    double determinant_ = 0;
    bool quarterTurns_ = false;
    bool swapped_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
    Frame scaled_;  // the scaled frame before it is turned; none when it needs no turning
    Frame whole_;   // the source in 4:2:0 at its own size, for the general matrices
    media::Scale scaler_;
};

// H.264 through libx264 into an MPEG-4 file whose index is moved to the front when it is finished.
class CopyWriter {
public:
    CopyWriter(const std::filesystem::path& destination, Size size, int framesPerSecond, std::int64_t bitRate,
               MovieColours colours)
    {
        // The engine reports through its errors: the encoder's own lines stay unwritten.
        silenceMediaLibraryLog();
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr)
            throw notPrepared(mediaErrorText(AVERROR_ENCODER_NOT_FOUND));
        const std::string url = "file:" + destination.string();
        AVFormatContext* output = nullptr;
        checked(avformat_alloc_output_context2(&output, nullptr, "mp4", url.c_str()));
        output_.reset(output);

        encoder_ = allocated(Codec(avcodec_alloc_context3(codec)));
        encoder_->width = static_cast<int>(size.width);
        encoder_->height = static_cast<int>(size.height);
        encoder_->time_base = AVRational{1, framesPerSecond};
        encoder_->framerate = AVRational{framesPerSecond, 1};
        encoder_->sample_aspect_ratio = AVRational{1, 1};
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->bit_rate = bitRate;
        encoder_->thread_count = 0;  // one per core
        encoder_->color_primaries = static_cast<AVColorPrimaries>(colours.primaries);
        encoder_->color_trc = static_cast<AVColorTransferCharacteristic>(colours.transfer);
        encoder_->colorspace = static_cast<AVColorSpace>(colours.matrix);
        encoder_->color_range = AVCOL_RANGE_MPEG;
        if ((output_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        checked(avcodec_open2(encoder_.get(), codec, nullptr));

        stream_ = avformat_new_stream(output_.get(), nullptr);
        if (stream_ == nullptr)
            throw notPrepared(mediaErrorText(AVERROR(ENOMEM)));
        checked(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()));
        stream_->time_base = encoder_->time_base;
        checked(avio_open(&output_->pb, url.c_str(), AVIO_FLAG_WRITE));

        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        checked(header);
        packet_ = allocated(Packet(av_packet_alloc()));
    }

    // The picture as frame n, shown at n / framesPerSecond seconds.
    void append(AVFrame& picture, std::int64_t n)
    {
        picture.pts = n;
        picture.pict_type = AV_PICTURE_TYPE_NONE;
        checked(avcodec_send_frame(encoder_.get(), &picture));
        drain();
    }

    void finish()
    {
        checked(avcodec_send_frame(encoder_.get(), nullptr));
        drain();
        if (packets_ == 0)
            throw notPrepared(localized("The video has no frames."));
        checked(av_write_trailer(output_.get()));
        if (output_->pb->error < 0)
            checked(output_->pb->error);
        checked(avio_closep(&output_->pb));
    }

private:
    void drain()
    {
        while (true) {
            const int received = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            checked(received);
            packet_->duration = 1;  // one frame, so the last frame lasts as long as the others
            av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            checked(av_interleaved_write_frame(output_.get(), packet_.get()));
            ++packets_;
        }
    }

    media::Output output_;
    Codec encoder_;
    AVStream* stream_ = nullptr;
    Packet packet_;
    std::int64_t packets_ = 0;
};

}  // namespace

struct H264MovieWriter::Parts {
    Parts(const std::filesystem::path& destination, Size size, int framesPerSecond, std::int64_t bitRate,
          MovieColours colours)
        : size(size), writer(destination, size, framesPerSecond, bitRate, colours)
    {
    }

    Size size;
    CopyWriter writer;
    Frame picture;
    media::Scale fromBGRA;
};

H264MovieWriter::H264MovieWriter(const std::filesystem::path& destination, Size size, int framesPerSecond,
                                 std::int64_t bitRate, MovieColours colours)
    : parts_(std::make_unique<Parts>(destination, size, framesPerSecond, bitRate, colours))
{
}

H264MovieWriter::~H264MovieWriter() = default;

void H264MovieWriter::append(AVFrame& picture, std::int64_t n)
{
    parts_->writer.append(picture, n);
}

void H264MovieWriter::appendBGRA(std::span<const std::uint8_t> pixels, std::int64_t bytesPerRow, std::int64_t n)
{
    const Size size = parts_->size;
    if (bytesPerRow < size.width * 4 || pixels.size() < static_cast<std::size_t>(bytesPerRow * size.height))
        throw notPrepared(mediaErrorText(AVERROR(EINVAL)));
    if (!parts_->picture) {
        parts_->picture = pictureFrame(size.width, size.height);
        const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
        parts_->fromBGRA.reset(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                              SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!parts_->fromBGRA)
            throw notPrepared(mediaErrorText(AVERROR(EINVAL)));
    }
    AVFrame& picture = *parts_->picture;
    // The encoder may still hold the last picture.
    checked(av_frame_make_writable(&picture));
    const std::uint8_t* rows[1] = {pixels.data()};
    const int strides[1] = {static_cast<int>(bytesPerRow)};
    checked(sws_scale(parts_->fromBGRA.get(), rows, strides, 0, static_cast<int>(size.height), picture.data,
                      picture.linesize));
    parts_->writer.append(picture, n);
}

void H264MovieWriter::finish()
{
    parts_->writer.finish();
}

void writeScreenCopy(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    const MovieFile movie(source);
    const auto tracks = movie.videoTracks();
    if (tracks.empty())
        throw EngineError(localized("This file has no video track."));
    const MovieFile::Track track = tracks.front();
    const MovieFile::Size natural = movie.naturalSize(track);
    const MovieFile::Transform transform = movie.preferredTransform(track);
    const double duration = movie.duration();

    // The upright frame; a track whose frame rounds to nothing has no picture to show.
    const MovieFile::Rectangle bounds = transform.bounds(natural);
    const double width = std::round(std::abs(bounds.width)), height = std::round(std::abs(bounds.height));
    if (!(width >= 1 && height >= 1))
        throw EngineError(localized("This file has no video track."));
    const Size size = screenSize(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), screenBox);
    Upright upright(transform, natural, size);
    if (!upright.usable())
        throw EngineError(localized("This file has no video track."));
    // A duration the movie does not state (NaN) gives no end, and so no frame.
    const double end = std::min(duration, longestCopySeconds) - sameInstant;

    SourceFrames frames(movie.format(), track.index);
    std::error_code ignored;  // a file that is not there is what the writer wants
    std::filesystem::remove(destination, ignored);
    // The pictures keep the source's colours; only the range becomes video range.
    const AVCodecParameters& parameters = *movie.format()->streams[track.index]->codecpar;
    H264MovieWriter writer(destination, size, copyFramesPerSecond, copyBitRate,
                           {parameters.color_primaries, parameters.color_trc, parameters.color_space});

    std::optional<SourceFrame> current = frames.next();
    std::optional<SourceFrame> following = current ? frames.next() : std::nullopt;
    if (current && end > 0) {
        const Frame picture = pictureFrame(size.width, size.height);
        std::int64_t shown = -1;  // the serial of the source frame the picture holds
        for (std::int64_t n = 0; static_cast<double>(n) / copyFramesPerSecond < end; ++n) {
            const double time = static_cast<double>(n) / copyFramesPerSecond;
            while (following && following->time <= time + sameInstant) {
                current = std::move(following);
                following = frames.next();
            }
            if (current->serial != shown) {
                // The encoder may still hold the picture of the last frame: write into a buffer of our own.
                checked(av_frame_make_writable(picture.get()));
                upright.convert(*current->picture, *picture);
                shown = current->serial;
            }
            writer.append(*picture, n);
        }
    }
    writer.finish();
}

}  // namespace rirazovar::Videos
