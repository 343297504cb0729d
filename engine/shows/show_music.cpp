#include "engine/shows/show_music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/selection/media_handles.h"
#include "engine/selection/movie_file.h"

namespace rirazovar::ShowVideo {

namespace fs = std::filesystem;

namespace {

constexpr int sampleRate = 48'000;
constexpr std::int64_t soundBitRate = 192'000;
constexpr double shortestMusic = 0.5;    // seconds; music this short or shorter is refused
constexpr double fadeIn = 1.0;           // seconds from silence to full volume
constexpr double fadeOutShare = 0.25;    // of the movie, for the fade to silence …
constexpr double longestFadeOut = 4.0;   // … but never longer than this
constexpr double fadeTimeScale = 600.0;  // fade lengths are whole 600ths of a second

EngineError noVideo() { return EngineError(localized("No video was rendered.")); }
EngineError noAudio() { return EngineError(localized("That music file has no audio this device can read.")); }
EngineError tooShort() { return EngineError(localized("That music file is too short.")); }
EngineError notPrepared() { return EngineError(localized("The music could not be prepared.")); }
EngineError notAdded() { return EngineError(localized("The music could not be added.")); }

template <typename Pointer>
Pointer allocated(Pointer pointer)
{
    if (!pointer)
        throw EngineError(mediaErrorText(AVERROR(ENOMEM)));
    return pointer;
}

struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

double seconds(std::int64_t value, AVRational base) { return static_cast<double>(value) * av_q2d(base); }

// The length of a movie's track in seconds, else the movie's; NaN when neither is stated.
double statedSeconds(const AVFormatContext& movie, const AVStream& stream)
{
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return seconds(stream.duration, stream.time_base);
    if (movie.duration != AV_NOPTS_VALUE && movie.duration > 0)
        return static_cast<double>(movie.duration) / AV_TIME_BASE;
    return std::nan("");
}

// The volume of the music `at` seconds into a movie of `length` seconds: up from silence over the first
// second, down to silence over the last min(length × 0.25, 4) seconds.
double volume(double at, double length)
{
    const double fadeOut = std::round(std::min(length * fadeOutShare, longestFadeOut) * fadeTimeScale) / fadeTimeScale;
    const double in = std::clamp(at / fadeIn, 0.0, 1.0);
    const double out = fadeOut > 0 ? std::clamp((length - at) / fadeOut, 0.0, 1.0) : 1.0;
    return std::min(in, out);
}

// The music, decoded from its start and brought to 48 kHz stereo (planar floats), started again from
// its beginning each time `piece` samples of it have been read: a repetition that decodes short is made
// up with silence, one that decodes long is cut.
class MusicLoop {
public:
    MusicLoop(AVFormatContext& music, int stream) : music_(music), stream_(*music.streams[stream])
    {
        const AVCodec* codec = avcodec_find_decoder(stream_.codecpar->codec_id);
        if (codec == nullptr)
            throw noAudio();
        decoder_.reset(allocated(avcodec_alloc_context3(codec)));
        if (avcodec_parameters_to_context(decoder_.get(), stream_.codecpar) < 0 ||
            avcodec_open2(decoder_.get(), codec, nullptr) < 0)
            throw notPrepared();
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
        packet_.reset(allocated(av_packet_alloc()));
        frame_.reset(allocated(av_frame_alloc()));
        fifo_.reset(allocated(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, sampleRate)));
        startResampler();
    }

    // The samples of the music from its start to its end, decoded once to count them.
    std::int64_t measure()
    {
        std::int64_t count = 0;
        while (fill(sampleRate)) {
            count += av_audio_fifo_size(fifo_.get());
            av_audio_fifo_drain(fifo_.get(), av_audio_fifo_size(fifo_.get()));
        }
        count += av_audio_fifo_size(fifo_.get());
        restart();
        return count;
    }

    void setPiece(std::int64_t piece) { piece_ = piece; }

    // Fills both planes with the next `count` samples.
    void read(float* left, float* right, int count)
    {
        while (count > 0) {
            if (given_ == piece_)
                restart();
            const int wanted = static_cast<int>(std::min<std::int64_t>(count, piece_ - given_));
            fill(wanted);
            const int taken = std::min(wanted, av_audio_fifo_size(fifo_.get()));
            void* planes[] = {left, right};
            if (taken > 0 && av_audio_fifo_read(fifo_.get(), planes, taken) != taken)
                throw notPrepared();
            std::fill(left + taken, left + wanted, 0.0f);  // the music ended before its stated length
            std::fill(right + taken, right + wanted, 0.0f);
            left += wanted;
            right += wanted;
            count -= wanted;
            given_ += wanted;
        }
    }

private:
    void startResampler()
    {
        SwrContext* made = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLTP, sampleRate, &decoder_->ch_layout,
                                decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0)
            throw notPrepared();
        resampler_.reset(made);
        if (swr_init(made) < 0)
            throw notPrepared();
    }

    // Back to the music's start.
    void restart()
    {
        checkedMediaResult(
            avformat_seek_file(&music_, stream_.index, std::numeric_limits<std::int64_t>::min(), 0, 0, 0));
        avcodec_flush_buffers(decoder_.get());
        av_audio_fifo_reset(fifo_.get());
        startResampler();
        ended_ = false;
        given_ = 0;
    }

    // Decodes until the queue holds `count` samples or the music ends; false once it has ended.
    bool fill(int count)
    {
        while (!ended_ && av_audio_fifo_size(fifo_.get()) < count) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == 0) {
                convert(frame_.get());
                av_frame_unref(frame_.get());
                continue;
            }
            if (received == AVERROR_EOF) {
                convert(nullptr);  // the resampler's last samples
                ended_ = true;
                break;
            }
            if (received != AVERROR(EAGAIN))
                checkedMediaResult(received);
            const int read = av_read_frame(&music_, packet_.get());
            if (read == AVERROR_EOF) {
                checkedMediaResult(avcodec_send_packet(decoder_.get(), nullptr));
                continue;
            }
            checkedMediaResult(read);
            if (packet_->stream_index == stream_.index) {
                const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
                // A damaged packet is skipped, as a player would.
                if (sent < 0 && sent != AVERROR_INVALIDDATA)
                    checkedMediaResult(sent);
            }
            av_packet_unref(packet_.get());
        }
        return !ended_;
    }

    void convert(const AVFrame* frame)
    {
        const int input = frame == nullptr ? 0 : frame->nb_samples;
        const int room = swr_get_out_samples(resampler_.get(), input);
        if (room <= 0)
            return;
        checkedMediaResult(av_audio_fifo_realloc(fifo_.get(), av_audio_fifo_size(fifo_.get()) + room));
        std::vector<float> left(static_cast<std::size_t>(room)), right(static_cast<std::size_t>(room));
        std::uint8_t* planes[] = {reinterpret_cast<std::uint8_t*>(left.data()), reinterpret_cast<std::uint8_t*>(right.data())};
        const int made = checkedMediaResult(swr_convert(resampler_.get(), planes, room,
                                                        frame == nullptr ? nullptr : const_cast<const std::uint8_t**>(frame->extended_data),
                                                        input));
        void* written[] = {left.data(), right.data()};
        if (made > 0 && av_audio_fifo_write(fifo_.get(), written, made) != made)
            throw notPrepared();
    }

    AVFormatContext& music_;
    const AVStream& stream_;
    media::Codec decoder_;
    media::Packet packet_;
    media::Frame frame_;
    std::unique_ptr<SwrContext, ResamplerFree> resampler_;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo_;
    std::int64_t piece_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t given_ = 0;
    bool ended_ = false;
};

media::Input openMusic(const fs::path& music)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + music.string();
    AVFormatContext* format = nullptr;
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        throw noAudio();
    media::Input input(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        throw noAudio();
    return input;
}

// The writing of the new movie: the pictures' packets as they come, the sound encoded beside them.
struct Mix {
    media::Output output;
    AVStream* pictures = nullptr;
    AVStream* sound = nullptr;
    media::Codec encoder;
    media::Packet packet{allocated(av_packet_alloc())};

    void drainSound()
    {
        while (true) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            checkedMediaResult(received);
            av_packet_rescale_ts(packet.get(), encoder->time_base, sound->time_base);
            packet->stream_index = sound->index;
            checkedMediaResult(av_interleaved_write_frame(output.get(), packet.get()));
        }
    }
};

}  // namespace

void addMusic(const fs::path& video, const fs::path& music, const fs::path& to)
{
    silenceMediaLibraryLog();
    // The pictures first: a movie without them is refused before the music is looked at.
    const MovieFile movie(video);
    if (!movie.readable() || movie.videoTracks().empty())
        throw noVideo();
    AVFormatContext& source = *movie.format();
    const AVStream& picturesIn = *source.streams[movie.videoTracks().front().index];
    const double length = statedSeconds(source, picturesIn);
    if (!(length > 0))
        throw noVideo();

    const media::Input musicFile = openMusic(music);
    const int soundIndex = av_find_best_stream(musicFile.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (soundIndex < 0)
        throw noAudio();
    MusicLoop loop(*musicFile, soundIndex);
    double musicLength = statedSeconds(*musicFile, *musicFile->streams[soundIndex]);
    if (std::isnan(musicLength))
        musicLength = static_cast<double>(loop.measure()) / sampleRate;
    if (!(musicLength > shortestMusic))
        throw tooShort();
    loop.setPiece(std::max<std::int64_t>(std::llround(musicLength * sampleRate), 1));

    Mix mix;
    const std::string url = "file:" + to.string();
    AVFormatContext* made = nullptr;
    checkedMediaResult(avformat_alloc_output_context2(&made, nullptr, "mp4", url.c_str()));
    mix.output.reset(made);
    mix.pictures = allocated(avformat_new_stream(made, nullptr));
    checkedMediaResult(avcodec_parameters_copy(mix.pictures->codecpar, picturesIn.codecpar));
    mix.pictures->time_base = picturesIn.time_base;
    mix.pictures->avg_frame_rate = picturesIn.avg_frame_rate;

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (aac == nullptr)
        throw notAdded();
    mix.encoder.reset(allocated(avcodec_alloc_context3(aac)));
    AVCodecContext& encoder = *mix.encoder;
    encoder.sample_rate = sampleRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    checkedMediaResult(av_channel_layout_copy(&encoder.ch_layout, &stereo));
    encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder.bit_rate = soundBitRate;
    encoder.time_base = AVRational{1, sampleRate};
    if ((made->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    checkedMediaResult(avcodec_open2(&encoder, aac, nullptr));
    mix.sound = allocated(avformat_new_stream(made, nullptr));
    checkedMediaResult(avcodec_parameters_from_context(mix.sound->codecpar, &encoder));
    mix.sound->time_base = encoder.time_base;

    checkedMediaResult(avio_open(&made->pb, url.c_str(), AVIO_FLAG_WRITE));
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int header = avformat_write_header(made, &muxing);
    av_dict_free(&muxing);
    checkedMediaResult(header);

    // The two tracks go out in time order, so that neither waits long in the muxer for the other.
    const std::int64_t soundSamples = std::llround(length * sampleRate);
    const int frameSamples = encoder.frame_size > 0 ? encoder.frame_size : 1024;
    const media::Frame frame(allocated(av_frame_alloc()));
    const media::Packet picture(allocated(av_packet_alloc()));
    std::int64_t samples = 0;
    bool picturePending = false, picturesEnded = false;
    while (true) {
        if (!picturePending && !picturesEnded) {
            while (true) {
                const int read = av_read_frame(&source, picture.get());
                if (read == AVERROR_EOF) {
                    picturesEnded = true;
                    break;
                }
                checkedMediaResult(read);
                if (picture->stream_index == picturesIn.index) {
                    picturePending = true;
                    break;
                }
                av_packet_unref(picture.get());
            }
        }
        const double pictureTime = picturePending && picture->dts != AV_NOPTS_VALUE
                                       ? seconds(picture->dts, picturesIn.time_base)
                                       : -std::numeric_limits<double>::infinity();
        const bool soundLeft = samples < soundSamples;
        if (picturePending && (!soundLeft || pictureTime <= static_cast<double>(samples) / sampleRate)) {
            av_packet_rescale_ts(picture.get(), picturesIn.time_base, mix.pictures->time_base);
            picture->stream_index = mix.pictures->index;
            picture->pos = -1;
            checkedMediaResult(av_interleaved_write_frame(made, picture.get()));
            picturePending = false;
            continue;
        }
        if (!soundLeft)
            break;
        const int count = static_cast<int>(std::min<std::int64_t>(frameSamples, soundSamples - samples));
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        checkedMediaResult(av_channel_layout_copy(&frame->ch_layout, &stereo));
        checkedMediaResult(av_frame_get_buffer(frame.get(), 0));
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        loop.read(left, right, count);
        for (int i = 0; i < count; ++i) {
            const auto gain = static_cast<float>(volume(static_cast<double>(samples + i) / sampleRate, length));
            left[i] *= gain;
            right[i] *= gain;
        }
        frame->pts = samples;
        checkedMediaResult(avcodec_send_frame(&encoder, frame.get()));
        av_frame_unref(frame.get());
        samples += count;
        mix.drainSound();
    }
    checkedMediaResult(avcodec_send_frame(&encoder, nullptr));
    mix.drainSound();
    checkedMediaResult(av_write_trailer(made));
    if (made->pb->error < 0)
        checkedMediaResult(made->pb->error);
    checkedMediaResult(avio_closep(&made->pb));
}

}  // namespace rirazovar::ShowVideo
