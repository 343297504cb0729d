#include "engine/shows/show_video_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/selection/media_handles.h"
#include "engine/selection/movie_file.h"

namespace rirazovar::ShowVideo {

namespace fs = std::filesystem;

namespace {

constexpr double fadeSeconds = 0.7;

EngineError notDrawn() { return EngineError(localized("A video frame could not be drawn.")); }
EngineError notStarted() { return EngineError(localized("The video could not be started.")); }
EngineError notFinished() { return EngineError(localized("The video could not be finished.")); }


// The encoder of a codec and its settings: libx264's High profile, or libx265's Main profile with the
// "hvc1" sample entry that players expect of HEVC in MPEG-4.
struct EncoderChoice {
    const char* name;
    const char* profile;
    std::uint32_t tag;
};

EncoderChoice encoderChoice(Codec codec)
{
    if (codec == Codec::hevc)
        return {"libx265", "main", MKTAG('h', 'v', 'c', '1')};
    return {"libx264", "high", 0};
}

// The darkening of 8-bit video-range levels: each level moves towards its black (16 for Y', 128 for
// Cb and Cr) by the factor, which is exactly a black layer of that opacity over the picture in R'G'B'.
using Levels = std::array<std::uint8_t, 256>;

Levels darkened(int black, double keep)
{
    Levels table{};
    for (int level = 0; level < 256; ++level)
        table[static_cast<std::size_t>(level)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(black + (level - black) * keep), 0L, 255L));
    return table;
}

void apply(const Levels& table, std::uint8_t* plane, int stride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            row[x] = table[row[x]];
    }
}

}  // namespace

struct Writer::Encoding {
    fs::path file;
    media::Output output;
    media::Codec encoder;
    AVStream* stream = nullptr;
    media::Packet packet;
    media::Frame picture;  // the frame in Y'CbCr 4:2:0, drawn anew for every append
    media::Scale scaler;
    int scaledFromWidth = 0;
    int scaledFromHeight = 0;
    Picture::Order scaledFromOrder = Picture::Order::bgra;
    std::int64_t packets = 0;
    bool ended = false;

    // Hands the encoder's waiting packets to the file, each one frame long.
    void drain()
    {
        while (true) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            checkedMediaResult(received);
            packet->duration = 1;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            checkedMediaResult(av_interleaved_write_frame(output.get(), packet.get()));
            ++packets;
        }
    }

    // Converts the picture's rows into the frame: BT.709 coefficients, full-range R'G'B' to video range.
    // The picture is scaled when it is not of the movie's size.
    void draw(const Picture& source)
    {
        const int width = static_cast<int>(source.width), height = static_cast<int>(source.height);
        if (!scaler || width != scaledFromWidth || height != scaledFromHeight || source.order != scaledFromOrder) {
            scaler.reset();
            SwsContext* made = sws_alloc_context();
            if (made == nullptr)
                throw notDrawn();
            scaler.reset(made);
            const int flags = width == picture->width && height == picture->height ? SWS_POINT : SWS_BICUBIC;
            av_opt_set_int(made, "srcw", width, 0);
            av_opt_set_int(made, "srch", height, 0);
            av_opt_set_int(made, "src_format", source.order == Picture::Order::rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA, 0);
            av_opt_set_int(made, "dstw", picture->width, 0);
            av_opt_set_int(made, "dsth", picture->height, 0);
            av_opt_set_int(made, "dst_format", AV_PIX_FMT_YUV420P, 0);
            av_opt_set_int(made, "sws_flags", flags | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0);
            av_opt_set_int(made, "threads", 0, 0);  // slices over all cores
            if (sws_init_context(made, nullptr, nullptr) < 0) {
                scaler.reset();
                throw notDrawn();
            }
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            if (sws_setColorspaceDetails(made, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0) {
                scaler.reset();
                throw notDrawn();
            }
            scaledFromWidth = width;
            scaledFromHeight = height;
            scaledFromOrder = source.order;
        }
        if (av_frame_make_writable(picture.get()) < 0)
            throw notDrawn();
        const std::uint8_t* planes[] = {source.pixels};
        const int strides[] = {static_cast<int>(source.stride)};
        if (sws_scale(scaler.get(), planes, strides, 0, height, picture->data, picture->linesize) != picture->height)
            throw notDrawn();
    }

    void darken(double darkness)
    {
        if (darkness <= 0)
            return;
        const double keep = 1 - std::min(darkness, 1.0);
        const int chromaWidth = (picture->width + 1) / 2, chromaHeight = (picture->height + 1) / 2;
        apply(darkened(16, keep), picture->data[0], picture->linesize[0], picture->width, picture->height);
        const Levels chroma = darkened(128, keep);
        apply(chroma, picture->data[1], picture->linesize[1], chromaWidth, chromaHeight);
        apply(chroma, picture->data[2], picture->linesize[2], chromaWidth, chromaHeight);
    }

    // Closes and removes the partial file.
    void abandon()
    {
        ended = true;
        encoder.reset();
        output.reset();
        std::error_code ignored;
        fs::remove(file, ignored);
    }
};

Writer::Writer(const fs::path& output, const Options& options)
    : encoding_(std::make_unique<Encoding>()), size_(options.size()), fps_(options.fps)
{
    silenceMediaLibraryLog();
    if (fps_ <= 0 || fps_ > std::numeric_limits<std::int32_t>::max())
        throw notStarted();
    Encoding& e = *encoding_;
    e.file = output;
    const EncoderChoice choice = encoderChoice(options.codec);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.name);
    if (codec == nullptr)
        throw notStarted();
    // "file:" keeps a name with a colon from naming another protocol.
    const std::string url = "file:" + output.string();
    AVFormatContext* made = nullptr;
    checkedMediaResult(avformat_alloc_output_context2(&made, nullptr, "mp4", url.c_str()));
    e.output.reset(made);

    const int rate = static_cast<int>(fps_);
    e.encoder.reset(avcodec_alloc_context3(codec));
    if (!e.encoder)
        throw notStarted();
    AVCodecContext& encoder = *e.encoder;
    encoder.width = static_cast<int>(size_.width);
    encoder.height = static_cast<int>(size_.height);
    encoder.time_base = AVRational{1, rate};
    encoder.framerate = AVRational{rate, 1};
    encoder.sample_aspect_ratio = AVRational{1, 1};
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.bit_rate = bitRate(options.codec, options.lines);
    encoder.gop_size = 2 * rate;  // a key frame at least every two seconds
    // Every core encodes. x264 works on one frame per thread and looks 20 frames ahead to place its
    // bits: both bound the frames held in memory (its own choice, one and a half threads per core and
    // 40 frames ahead, holds some 2 GB at 2160 lines). x265 spreads each frame over its own pool.
    encoder.thread_count =
        options.codec == Codec::hevc ? 0 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    encoder.color_primaries = AVCOL_PRI_BT709;
    encoder.color_trc = AVCOL_TRC_BT709;
    encoder.colorspace = AVCOL_SPC_BT709;
    encoder.color_range = AVCOL_RANGE_MPEG;
    encoder.codec_tag = choice.tag;
    if ((e.output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder.priv_data, "profile", choice.profile, 0);
    if (options.codec == Codec::hevc)
        av_opt_set(encoder.priv_data, "x265-params", "log-level=error", 0);
    else
        av_opt_set(encoder.priv_data, "x264-params", "rc-lookahead=20", 0);
    if (avcodec_open2(&encoder, codec, nullptr) < 0)
        throw notStarted();

    e.stream = avformat_new_stream(e.output.get(), nullptr);
    if (e.stream == nullptr)
        throw notStarted();
    checkedMediaResult(avcodec_parameters_from_context(e.stream->codecpar, &encoder));
    e.stream->time_base = encoder.time_base;
    e.stream->avg_frame_rate = encoder.framerate;
    checkedMediaResult(avio_open(&e.output->pb, url.c_str(), AVIO_FLAG_WRITE));
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int header = avformat_write_header(e.output.get(), &muxing);
    av_dict_free(&muxing);
    if (header < 0) {
        e.abandon();
        throw EngineError(mediaErrorText(header));
    }

    e.packet.reset(av_packet_alloc());
    e.picture.reset(av_frame_alloc());
    if (!e.packet || !e.picture) {
        e.abandon();
        throw notStarted();
    }
    e.picture->format = AV_PIX_FMT_YUV420P;
    e.picture->width = encoder.width;
    e.picture->height = encoder.height;
    e.picture->color_primaries = AVCOL_PRI_BT709;
    e.picture->color_trc = AVCOL_TRC_BT709;
    e.picture->colorspace = AVCOL_SPC_BT709;
    e.picture->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(e.picture.get(), 0) < 0) {
        e.abandon();
        throw notStarted();
    }
}

Writer::~Writer()
{
    if (!encoding_->ended)
        cancel();
}

Options::Size Writer::size() const { return size_; }

std::int64_t Writer::fps() const { return fps_; }

std::int64_t Writer::frames() const { return frames_; }

void Writer::append(const Picture& picture, double darkness)
{
    Encoding& e = *encoding_;
    if (e.ended)
        throw std::logic_error("A finished or cancelled movie takes no frames");
    const bool drawable = picture.pixels != nullptr && picture.width > 0 && picture.height > 0 &&
                          picture.width <= std::numeric_limits<int>::max() / 4 &&
                          picture.height <= std::numeric_limits<int>::max() && picture.stride >= picture.width * 4 &&
                          picture.stride <= std::numeric_limits<int>::max();
    if (!drawable)
        throw notDrawn();
    e.draw(picture);
    e.darken(darkness);
    e.picture->pts = frames_;
    e.picture->pict_type = AV_PICTURE_TYPE_NONE;
    checkedMediaResult(avcodec_send_frame(e.encoder.get(), e.picture.get()));
    ++frames_;
    e.drain();
}

void Writer::finish()
{
    Encoding& e = *encoding_;
    if (e.ended)
        throw std::logic_error("The movie has ended already");
    try {
        checkedMediaResult(avcodec_send_frame(e.encoder.get(), nullptr));
        e.drain();
        if (e.packets == 0)
            throw notFinished();
        checkedMediaResult(av_write_trailer(e.output.get()));
        if (e.output->pb->error < 0)
            checkedMediaResult(e.output->pb->error);
        checkedMediaResult(avio_closep(&e.output->pb));
    } catch (...) {
        e.abandon();
        throw;
    }
    e.ended = true;
    e.encoder.reset();
    e.output.reset();
}

void Writer::cancel()
{
    encoding_->abandon();
}

double darkness(std::int64_t frame, std::int64_t perScene, std::int64_t fps)
{
    const double edge = static_cast<double>(std::min(frame, perScene - 1 - frame));
    const double width = static_cast<double>(fps) * fadeSeconds;
    return edge < width ? 1 - edge / width : 0;
}

double fadeOut(std::optional<double> remaining)
{
    if (!remaining || *remaining >= fadeSeconds)
        return 0;
    return 1 - std::max(*remaining, 0.0) / fadeSeconds;
}

}  // namespace rirazovar::ShowVideo
