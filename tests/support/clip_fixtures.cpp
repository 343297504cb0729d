#include "tests/support/clip_fixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "tests/support/test_files.h"

// The HEVC encoder of Debian's libx265 3.5 keeps a few small blocks of every encoder it opens after
// the encoder is closed; the leak checker of the sanitizer build is told to pass over them, and only
// over them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

namespace rirazovar::testing {

namespace {

// The grid: cells 0 and 1 (top left) are white, 3, 4, 12 and 15 black, whichever index the frame
// shows, so that no turn or mirror of a frame reads as upright; the other ten cells hold the index's
// bits, lowest first, white for 1.
constexpr int gridSide = 4;
constexpr std::array<int, 2> whiteCells{0, 1};
constexpr std::array<int, 4> blackCells{3, 4, 12, 15};
constexpr std::array<int, 10> bitCells{2, 5, 6, 7, 8, 9, 10, 11, 13, 14};
constexpr std::uint8_t white = 235, black = 16;  // video-range luma
constexpr std::int64_t ticksPerSecond = 90000;  // the picture track's time scale

bool cellIsWhite(int cell, std::int64_t index)
{
    if (std::find(whiteCells.begin(), whiteCells.end(), cell) != whiteCells.end())
        return true;
    if (std::find(blackCells.begin(), blackCells.end(), cell) != blackCells.end())
        return false;
    const auto bit = std::find(bitCells.begin(), bitCells.end(), cell) - bitCells.begin();
    return ((index >> bit) & 1) != 0;
}

void quiet()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int checked(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
    return result;
}

struct Freeing {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freeing>;

// An output file with its encoders; writes what they give.
class ClipFile {
public:
    ClipFile(const std::filesystem::path& path, bool quickTime)
    {
        checked(avformat_alloc_output_context2(&output_, nullptr, quickTime ? "mov" : "mp4", path.c_str()), "format");
    }
    ~ClipFile()
    {
        if (output_->pb != nullptr)
            avio_closep(&output_->pb);
        avformat_free_context(output_);
    }
    ClipFile(const ClipFile&) = delete;
    ClipFile& operator=(const ClipFile&) = delete;

    AVStream* add(AVCodecContext* encoder)
    {
        AVStream* stream = avformat_new_stream(output_, nullptr);
        if (stream == nullptr)
            throw std::runtime_error("no stream");
        checked(avcodec_parameters_from_context(stream->codecpar, encoder), "parameters");
        stream->time_base = encoder->time_base;
        return stream;
    }
    [[nodiscard]] AVFormatContext* format() const { return output_; }
    [[nodiscard]] bool globalHeader() const { return (output_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

    // With indexFirst the index is moved before the media when the file is closed.
    void open(const std::filesystem::path& path, bool indexFirst)
    {
        checked(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
        AVDictionary* options = nullptr;
        if (indexFirst)
            av_dict_set(&options, "movflags", "+faststart", 0);
        const int written = avformat_write_header(output_, &options);
        av_dict_free(&options);
        checked(written, "header");
    }
    void write(AVPacket* packet) { checked(av_interleaved_write_frame(output_, packet), "write"); }
    void close()
    {
        checked(av_write_trailer(output_), "trailer");
        checked(avio_closep(&output_->pb), "close");
    }

private:
    AVFormatContext* output_ = nullptr;
};

Owned<AVCodecContext> encoderNamed(const char* name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr)
        throw std::runtime_error(std::string("no encoder ") + name);
    return Owned<AVCodecContext>(avcodec_alloc_context3(codec));
}

constexpr int coverSide = 64;

// A grey JPEG of coverSide × coverSide.
std::vector<std::uint8_t> coverJPEG()
{
    Owned<AVCodecContext> encoder = encoderNamed("mjpeg");
    encoder->width = coverSide;
    encoder->height = coverSide;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = AVRational{1, 1};
    checked(avcodec_open2(encoder.get(), encoder->codec, nullptr), "cover encoder");
    Owned<AVFrame> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = coverSide;
    frame->height = coverSide;
    checked(av_frame_get_buffer(frame.get(), 0), "cover frame");
    for (int plane = 0; plane < 3; ++plane) {
        const int side = plane == 0 ? coverSide : coverSide / 2;
        for (int y = 0; y < side; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], side, plane == 0 ? 100 : 128);
    }
    frame->pts = 0;
    checked(avcodec_send_frame(encoder.get(), frame.get()), "cover");
    checked(avcodec_send_frame(encoder.get(), nullptr), "cover");
    Owned<AVPacket> packet(av_packet_alloc());
    checked(avcodec_receive_packet(encoder.get(), packet.get()), "cover");
    return {packet->data, packet->data + packet->size};
}

// Where each stored pixel lands in the upright picture, as its grid cell.
std::vector<std::uint8_t> cellMap(const Clip& clip)
{
    const auto [a, b, c, d, tx, ty] = clip.displayMatrix.value_or(std::array<double, 6>{1, 0, 0, 1, 0, 0});
    const double w = static_cast<double>(clip.width), h = static_cast<double>(clip.height);
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
        left = std::min(left, a * x + c * y + tx);
        right = std::max(right, a * x + c * y + tx);
        top = std::min(top, b * x + d * y + ty);
        bottom = std::max(bottom, b * x + d * y + ty);
    }
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(clip.width * clip.height));
    for (std::int64_t y = 0; y < clip.height; ++y) {
        for (std::int64_t x = 0; x < clip.width; ++x) {
            const double px = static_cast<double>(x) + 0.5, py = static_cast<double>(y) + 0.5;
            const double u = (a * px + c * py + tx - left) / (right - left);
            const double v = (b * px + d * py + ty - top) / (bottom - top);
            const int column = std::clamp(static_cast<int>(u * gridSide), 0, gridSide - 1);
            const int row = std::clamp(static_cast<int>(v * gridSide), 0, gridSide - 1);
            cells[static_cast<std::size_t>(y * clip.width + x)] = static_cast<std::uint8_t>(row * gridSide + column);
        }
    }
    return cells;
}

}  // namespace

void writeClip(const std::filesystem::path& path, const Clip& clip)
{
    quiet();
    const bool quickTime = path.extension() == ".mov";
    ClipFile file(path, quickTime);

    const bool hevc = clip.codec == Clip::Codec::hevc;
    Owned<AVCodecContext> video = encoderNamed(hevc ? "libx265" : "libx264");
    AVStream* videoStream = nullptr;
    video->width = static_cast<int>(clip.width);
    video->height = static_cast<int>(clip.height);
    video->time_base = AVRational{1, static_cast<int>(clip.framesPerSecond)};
    video->framerate = AVRational{static_cast<int>(clip.framesPerSecond), 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->max_b_frames = 0;  // packets in frame order, so each carries its own frame's duration
    video->thread_count = 1;
    if (clip.videoTrack) {
        av_opt_set(video->priv_data, "preset", "ultrafast", 0);
        if (hevc)
            av_opt_set(video->priv_data, "x265-params", "bframes=0:log-level=none:frame-threads=1:pools=none", 0);
        if (file.globalHeader())
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        checked(avcodec_open2(video.get(), video->codec, nullptr), "video encoder");
        videoStream = file.add(video.get());
        videoStream->time_base = AVRational{1, static_cast<int>(ticksPerSecond)};
        if (clip.displayMatrix) {
            auto* matrix = reinterpret_cast<std::int32_t*>(
                av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
            if (matrix == nullptr)
                throw std::runtime_error("no display matrix");
            const auto& m = *clip.displayMatrix;
            const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * 65536)); };
            const std::int32_t values[9] = {fixed(m[0]), fixed(m[1]), 0, fixed(m[2]), fixed(m[3]), 0,
                                            fixed(m[4]), fixed(m[5]), 1 << 30};
            std::copy(std::begin(values), std::end(values), matrix);
        }
    }
    std::optional<std::vector<std::uint8_t>> coverBytes;
    AVStream* coverStream = nullptr;
    if (clip.cover) {
        coverBytes = coverJPEG();
        coverStream = avformat_new_stream(file.format(), nullptr);
        if (coverStream == nullptr)
            throw std::runtime_error("no stream");
        coverStream->disposition = AV_DISPOSITION_ATTACHED_PIC;
        coverStream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        coverStream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
        coverStream->codecpar->width = coverSide;
        coverStream->codecpar->height = coverSide;
    }

    Owned<AVCodecContext> audio;
    AVStream* audioStream = nullptr;
    if (clip.audio) {
        audio = encoderNamed("aac");
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = 44100;
        audio->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        audio->bit_rate = 64000;
        audio->time_base = AVRational{1, 44100};
        if (file.globalHeader())
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        checked(avcodec_open2(audio.get(), audio->codec, nullptr), "audio encoder");
        audioStream = file.add(audio.get());
    }
    file.open(path, clip.indexFirst);
    if (coverStream != nullptr) {
        Owned<AVPacket> cover(av_packet_alloc());
        checked(av_new_packet(cover.get(), static_cast<int>(coverBytes->size())), "cover");
        std::copy(coverBytes->begin(), coverBytes->end(), cover->data);
        cover->stream_index = coverStream->index;
        cover->flags |= AV_PKT_FLAG_KEY;
        file.write(cover.get());
    }

    const std::int64_t frames =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(clip.seconds * static_cast<double>(clip.framesPerSecond) - 1e-9)));
    const std::int64_t totalTicks = std::llround(clip.seconds * ticksPerSecond);
    const auto frameStart = [&](std::int64_t k) { return k * ticksPerSecond / clip.framesPerSecond; };

    Owned<AVPacket> packet(av_packet_alloc());
    const auto drain = [&](AVCodecContext* encoder, AVStream* stream, bool isVideo) {
        while (true) {
            const int received = avcodec_receive_packet(encoder, packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            checked(received, "encode");
            if (isVideo) {
                const std::int64_t k = packet->pts;
                const std::int64_t start = frameStart(k);
                const std::int64_t end = std::min(frameStart(k + 1), totalTicks);
                packet->pts = packet->dts = start;
                packet->duration = end - start;
                av_packet_rescale_ts(packet.get(), AVRational{1, static_cast<int>(ticksPerSecond)}, stream->time_base);
            } else {
                av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            }
            packet->stream_index = stream->index;
            file.write(packet.get());
        }
    };

    const std::vector<std::uint8_t> cells = cellMap(clip);
    Owned<AVFrame> picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = video->width;
    picture->height = video->height;
    checked(av_frame_get_buffer(picture.get(), 0), "picture");
    const auto encodePicture = [&](std::int64_t k) {
        checked(av_frame_make_writable(picture.get()), "writable");
        std::array<std::uint8_t, gridSide * gridSide> shade{};
        for (int cell = 0; cell < gridSide * gridSide; ++cell)
            shade[cell] = cellIsWhite(cell, k) ? white : black;
        std::uint32_t noise = static_cast<std::uint32_t>(k) * 2654435761u + 1;
        for (std::int64_t y = 0; y < clip.height; ++y) {
            std::uint8_t* row = picture->data[0] + y * picture->linesize[0];
            for (std::int64_t x = 0; x < clip.width; ++x) {
                int value = shade[cells[static_cast<std::size_t>(y * clip.width + x)]];
                if (clip.grain > 0) {
                    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
                    value += static_cast<int>(noise % static_cast<std::uint32_t>(2 * clip.grain + 1)) - clip.grain;
                }
                row[x] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
        }
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < (picture->height + 1) / 2; ++y)
                std::fill_n(picture->data[plane] + y * picture->linesize[plane], (picture->width + 1) / 2, 128);
        }
        picture->pts = k;
        checked(avcodec_send_frame(video.get(), picture.get()), "send picture");
        drain(video.get(), videoStream, true);
    };

    // The tone: at most the picture's length, less the encoder's two frames of priming and padding.
    const std::int64_t audioSamples =
        clip.audio ? std::max<std::int64_t>(0, static_cast<std::int64_t>(clip.seconds * 44100) - 2048) : 0;
    std::int64_t samplesDone = 0;
    Owned<AVFrame> sound;
    if (clip.audio) {
        sound.reset(av_frame_alloc());
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = 44100;
        sound->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        sound->nb_samples = audio->frame_size;
        checked(av_frame_get_buffer(sound.get(), 0), "sound");
    }

    for (std::int64_t k = 0; k < frames; ++k) {
        if (clip.videoTrack)
            encodePicture(k);

        // The tone up to the end of this frame.
        while (clip.audio && samplesDone + audio->frame_size <= audioSamples &&
               samplesDone * clip.framesPerSecond < (k + 1) * 44100) {
            checked(av_frame_make_writable(sound.get()), "writable");
            auto* samples = reinterpret_cast<float*>(sound->data[0]);
            for (int i = 0; i < audio->frame_size; ++i)
                samples[i] = 0.2f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 *
                                                                 static_cast<double>(samplesDone + i) / 44100.0));
            sound->pts = samplesDone;
            samplesDone += audio->frame_size;
            checked(avcodec_send_frame(audio.get(), sound.get()), "send sound");
            drain(audio.get(), audioStream, false);
        }
    }
    if (clip.videoTrack) {
        checked(avcodec_send_frame(video.get(), nullptr), "flush picture");
        drain(video.get(), videoStream, true);
    }
    if (clip.audio) {
        checked(avcodec_send_frame(audio.get(), nullptr), "flush sound");
        drain(audio.get(), audioStream, false);
    }
    file.close();
}

std::vector<std::uint8_t> clipBytes(const Clip& clip, const std::string& extension)
{
    const TemporaryFolder folder;
    const auto path = folder / ("clip" + extension);
    writeClip(path, clip);
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ClipReading readClip(const std::filesystem::path& path)
{
    quiet();
    ClipReading reading;
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::optional<std::size_t> moov, mdat;
        std::size_t at = 0;
        while (at + 8 <= bytes.size()) {
            std::uint64_t size = (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) |
                                 (std::uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
            const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
            if (size == 1 && at + 16 <= bytes.size()) {
                size = 0;
                for (std::size_t i = 8; i < 16; ++i)
                    size = (size << 8) | bytes[at + i];
            } else if (size == 0) {
                size = bytes.size() - at;
            }
            if (type == "moov" && !moov)
                moov = at;
            if (type == "mdat" && !mdat)
                mdat = at;
            if (size < 8)
                break;
            at += static_cast<std::size_t>(size);
        }
        reading.indexFirst = moov && mdat && *moov < *mdat;
    }

    AVFormatContext* format = nullptr;
    checked(avformat_open_input(&format, path.c_str(), nullptr, nullptr), "open");
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closing(&format, avformat_close_input);
    checked(avformat_find_stream_info(format, nullptr), "stream info");
    reading.duration = format->duration == AV_NOPTS_VALUE ? 0 : static_cast<double>(format->duration) / AV_TIME_BASE;
    int first = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++reading.audioTracks;
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
            ++reading.coverPictures;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            ++reading.videoTracks;
            if (first < 0)
                first = static_cast<int>(i);
        }
    }
    if (first < 0)
        return reading;
    const AVStream* stream = format->streams[first];
    reading.codec = avcodec_get_name(stream->codecpar->codec_id);
    reading.width = stream->codecpar->width;
    reading.height = stream->codecpar->height;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        throw std::runtime_error("no decoder");
    Owned<AVCodecContext> decoder(avcodec_alloc_context3(codec));
    checked(avcodec_parameters_to_context(decoder.get(), stream->codecpar), "parameters");
    checked(avcodec_open2(decoder.get(), codec, nullptr), "decoder");
    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> frame(av_frame_alloc());
    Owned<AVFrame> gray(av_frame_alloc());
    SwsContext* scale = nullptr;
    const std::unique_ptr<SwsContext*, void (*)(SwsContext**)> freeing(&scale, [](SwsContext** s) { sws_freeContext(*s); });

    const auto take = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const double time = static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base);
            reading.frameTimes.push_back(time);
            scale = sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
            av_frame_unref(gray.get());
            gray->format = AV_PIX_FMT_GRAY8;
            gray->width = frame->width;
            gray->height = frame->height;
            checked(av_frame_get_buffer(gray.get(), 0), "gray");
            sws_scale(scale, frame->data, frame->linesize, 0, frame->height, gray->data, gray->linesize);
            // Each cell's middle half, averaged; 128 splits black from white.
            std::int64_t index = 0;
            bool upright = true;
            for (int cell = 0; cell < gridSide * gridSide; ++cell) {
                const int row = cell / gridSide, column = cell % gridSide;
                const int x0 = (4 * column + 1) * gray->width / (4 * gridSide), x1 = (4 * column + 3) * gray->width / (4 * gridSide);
                const int y0 = (4 * row + 1) * gray->height / (4 * gridSide), y1 = (4 * row + 3) * gray->height / (4 * gridSide);
                std::int64_t sum = 0, count = 0;
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        sum += gray->data[0][y * gray->linesize[0] + x];
                        ++count;
                    }
                }
                const bool isWhite = count > 0 && sum / count >= 128;
                const auto bit = std::find(bitCells.begin(), bitCells.end(), cell);
                if (bit != bitCells.end())
                    index |= static_cast<std::int64_t>(isWhite) << (bit - bitCells.begin());
                else if (isWhite != cellIsWhite(cell, 0))
                    upright = false;
            }
            reading.shownFrames.push_back(upright ? index : -1);
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == first)
            checked(avcodec_send_packet(decoder.get(), packet.get()), "decode");
        av_packet_unref(packet.get());
        take();
    }
    checked(avcodec_send_packet(decoder.get(), nullptr), "flush");
    take();
    return reading;
}

}  // namespace rirazovar::testing
