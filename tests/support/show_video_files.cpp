#include "tests/support/show_video_files.h"

#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/selection/media_handles.h"
#include "tests/support/programs.h"

namespace rirazovar::testing {

namespace {

int checked(int result, const char* what)
{
    if (result < 0)
        throw std::runtime_error(std::string(what) + " failed (" + std::to_string(result) + ")");
    return result;
}

media::Input opened(const std::filesystem::path& movie)
{
    AVFormatContext* format = nullptr;
    checked(avformat_open_input(&format, ("file:" + movie.string()).c_str(), nullptr, nullptr), "opening");
    media::Input input(format);
    checked(avformat_find_stream_info(format, nullptr), "reading the streams");
    return input;
}

media::Codec decoderOf(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr)
        throw std::runtime_error("no decoder");
    media::Codec decoder(avcodec_alloc_context3(codec));
    checked(avcodec_parameters_to_context(decoder.get(), stream.codecpar), "decoder parameters");
    checked(avcodec_open2(decoder.get(), codec, nullptr), "opening the decoder");
    return decoder;
}

// Feeds every packet of the stream to the decoder and hands each decoded frame on.
void decodeAll(AVFormatContext& input, int stream, AVCodecContext& decoder, const std::function<void(AVFrame&)>& visit)
{
    const media::Packet packet(av_packet_alloc());
    const media::Frame frame(av_frame_alloc());
    bool flushed = false;
    while (true) {
        const int received = avcodec_receive_frame(&decoder, frame.get());
        if (received == 0) {
            visit(*frame);
            av_frame_unref(frame.get());
            continue;
        }
        if (received == AVERROR_EOF)
            return;
        if (received != AVERROR(EAGAIN))
            checked(received, "decoding");
        if (flushed)
            return;
        const int read = av_read_frame(&input, packet.get());
        if (read == AVERROR_EOF) {
            avcodec_send_packet(&decoder, nullptr);
            flushed = true;
            continue;
        }
        checked(read, "reading");
        if (packet->stream_index == stream)
            checked(avcodec_send_packet(&decoder, packet.get()), "decoding");
        av_packet_unref(packet.get());
    }
}

}  // namespace

JSON probedStream(const std::filesystem::path& movie, const std::string& kind)
{
    const ProgramRun run = runProgram({"ffprobe", "-v", "error", "-select_streams", kind.substr(0, 1) + ":0",
                                       "-show_streams", "-count_frames", "-of", "json", movie.string()});
    if (run.exitStatus != 0)
        throw std::runtime_error("ffprobe: " + run.output);
    const JSON answer = JSON::parse(run.output);
    const auto streams = answer["streams"];
    if (!streams)
        return JSON();
    const auto first = (*streams)[0];
    return first ? *first : JSON();
}

std::array<double, 3> DecodedPicture::mean(int x, int y, int w, int h) const
{
    std::array<double, 3> sum{};
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            for (int c = 0; c < 3; ++c)
                sum[static_cast<std::size_t>(c)] += rgb[(static_cast<std::ptrdiff_t>(row) * width + column) * 3 + c];
    for (double& level : sum)
        level /= static_cast<double>(w) * h;
    return sum;
}

void eachPicture(const std::filesystem::path& movie, const std::function<void(const DecodedPicture& picture)>& visit)
{
    const media::Input input = opened(movie);
    const int stream = checked(av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), "no video");
    const AVStream& track = *input->streams[stream];
    media::Codec decoder = decoderOf(track);
    media::Scale scale;
    std::vector<std::uint8_t> rgb;
    std::int64_t index = 0;
    decodeAll(*input, stream, *decoder, [&](AVFrame& frame) {
        if (!scale) {
            scale.reset(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                                       frame.height, AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                       nullptr, nullptr, nullptr));
            const int matrix = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
            const int* coefficients = sws_getCoefficients(matrix);
            sws_setColorspaceDetails(scale.get(), coefficients, frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     coefficients, 1, 0, 1 << 16, 1 << 16);
            rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
        }
        std::uint8_t* planes[] = {rgb.data()};
        const int strides[] = {frame.width * 3};
        sws_scale(scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        const std::int64_t time = frame.best_effort_timestamp;
        visit(DecodedPicture{index++, time == AV_NOPTS_VALUE ? 0 : static_cast<double>(time) * av_q2d(track.time_base),
                             frame.width, frame.height, rgb.data()});
    });
}

StoredPackets storedPackets(const std::filesystem::path& movie)
{
    const media::Input input = opened(movie);
    const int stream = checked(av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), "no video");
    const AVRational base = input->streams[stream]->time_base;
    StoredPackets packets;
    const media::Packet packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            packets.data.emplace_back(packet->data, packet->data + packet->size);
            if ((packet->flags & AV_PKT_FLAG_KEY) != 0)
                packets.keyFrameTimes.push_back(static_cast<double>(packet->pts) * av_q2d(base));
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

DecodedSound decodedSound(const std::filesystem::path& movie)
{
    const media::Input input = opened(movie);
    const int stream = checked(av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), "no audio");
    media::Codec decoder = decoderOf(*input->streams[stream]);
    DecodedSound sound;
    sound.sampleRate = decoder->sample_rate;
    sound.channels = decoder->ch_layout.nb_channels;
    decodeAll(*input, stream, *decoder, [&](AVFrame& frame) {
        if (frame.format != AV_SAMPLE_FMT_FLTP)
            throw std::runtime_error("not planar floats");
        const auto* first = reinterpret_cast<const float*>(frame.extended_data[0]);
        sound.samples.insert(sound.samples.end(), first, first + frame.nb_samples);
    });
    return sound;
}

void writeTone(const std::filesystem::path& file, double seconds, double hertz, int sampleRate)
{
    const std::string source = "sine=frequency=" + std::to_string(hertz) + ":sample_rate=" + std::to_string(sampleRate) +
                               ":duration=" + std::to_string(seconds);
    const ProgramRun run = runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2",
                                       "-af", "volume=4", file.string()});
    if (run.exitStatus != 0)
        throw std::runtime_error("ffmpeg: " + run.output);
}

}  // namespace rirazovar::testing
