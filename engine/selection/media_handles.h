#pragma once
// Owning handles of the media library's objects, for the code that decodes, encodes and writes movies:
// each frees its object the library's way when it goes.
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace rirazovar::media {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};
// An output movie: its file closed, when open, and the muxer freed.
struct OutputFree {
    void operator()(AVFormatContext* output) const
    {
        if (output->pb != nullptr)
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
};
// An opened input movie.
struct InputFree {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};

using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Scale = std::unique_ptr<SwsContext, ScaleFree>;
using Output = std::unique_ptr<AVFormatContext, OutputFree>;
using Input = std::unique_ptr<AVFormatContext, InputFree>;

}  // namespace rirazovar::media
