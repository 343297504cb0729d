#include "engine/selection/movie_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "engine/core/engine_error.h"

namespace rirazovar {

// The engine reports through its errors and never logs; the library's own log lines stay unwritten.
void silenceMediaLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string mediaErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        return "Error number " + std::to_string(code);
    return text;
}

int checkedMediaResult(int result)
{
    if (result < 0)
        throw EngineError(mediaErrorText(result));
    return result;
}

MovieFile::Rectangle MovieFile::Transform::bounds(Size size) const
{
    const double xs[] = {0, size.width, 0, size.width};
    const double ys[] = {0, 0, size.height, size.height};
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    for (int i = 0; i < 4; ++i) {
        const double x = a * xs[i] + c * ys[i] + tx;
        const double y = b * xs[i] + d * ys[i] + ty;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return {left, top, right - left, bottom - top};
}

MovieFile::MovieFile(const std::filesystem::path& path)
{
    silenceMediaLibraryLog();
    // Only the MPEG-4 and QuickTime reader, only local files: the "file:" prefix keeps a name with a
    // colon from being taken for another protocol, and the movie's references to other files
    // (data references) stay unfollowed, as the reader leaves them by default.
    const AVInputFormat* isoMedia = av_find_input_format("mov");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path.string();
    AVFormatContext* format = nullptr;
    const int opened = isoMedia == nullptr ? AVERROR_DEMUXER_NOT_FOUND
                                           : avformat_open_input(&format, url.c_str(), isoMedia, &options);
    av_dict_free(&options);
    if (opened < 0) {
        openError_ = mediaErrorText(opened);
        return;
    }
    format_ = format;
}

MovieFile::~MovieFile()
{
    if (format_ != nullptr)
        avformat_close_input(&format_);
}

AVFormatContext* MovieFile::format() const
{
    if (format_ == nullptr)
        throw MovieError(openError_);
    return format_;
}

const AVStream& MovieFile::stream(Track track) const
{
    const AVFormatContext* movie = format();
    if (track.index < 0 || static_cast<unsigned>(track.index) >= movie->nb_streams)
        throw MovieError(mediaErrorText(AVERROR_STREAM_NOT_FOUND));
    return *movie->streams[track.index];
}

std::vector<MovieFile::Track> MovieFile::videoTracks() const
{
    const AVFormatContext* movie = format();
    std::vector<Track> tracks;
    for (unsigned i = 0; i < movie->nb_streams; ++i) {
        const AVStream& candidate = *movie->streams[i];
        if (candidate.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (candidate.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            tracks.push_back(Track{static_cast<int>(i)});
    }
    return tracks;
}

MovieFile::Size MovieFile::naturalSize(Track track) const
{
    const AVCodecParameters& parameters = *stream(track).codecpar;
    return {static_cast<double>(std::max(parameters.width, 0)), static_cast<double>(std::max(parameters.height, 0))};
}

MovieFile::Transform MovieFile::preferredTransform(Track track) const
{
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream(track), AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data == nullptr || size < 9 * sizeof(std::int32_t))
        return {};
    // Nine 32-bit numbers, row by row: a b u / c d v / tx ty w, all but u, v and w with 16 fraction bits.
    std::int32_t matrix[9];
    std::copy_n(data, sizeof matrix, reinterpret_cast<std::uint8_t*>(matrix));
    const auto fixed = [&](int i) { return matrix[i] / 65536.0; };
    return {fixed(0), fixed(1), fixed(3), fixed(4), fixed(6), fixed(7)};
}

double MovieFile::duration() const
{
    const AVFormatContext* movie = format();
    if (movie->duration != AV_NOPTS_VALUE)
        return static_cast<double>(movie->duration) / AV_TIME_BASE;
    // A header without the movie's own duration: the longest track's.
    double longest = std::numeric_limits<double>::quiet_NaN();
    for (unsigned i = 0; i < movie->nb_streams; ++i) {
        const AVStream& track = *movie->streams[i];
        if (track.duration != AV_NOPTS_VALUE) {
            const double seconds = static_cast<double>(track.duration) * av_q2d(track.time_base);
            longest = std::isnan(longest) ? seconds : std::max(longest, seconds);
        }
    }
    return longest;
}

}  // namespace rirazovar
