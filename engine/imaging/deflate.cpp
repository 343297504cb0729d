#include "engine/imaging/deflate.h"

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

#include <isa-l/igzip_lib.h>

namespace rirazovar::Deflate {

namespace {

// igzip's working memory for a level, kept by each thread for every piece it deflates.
std::span<std::uint8_t> levelBuffer(int level)
{
    static constexpr std::array<std::size_t, 4> sizes{ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                                      ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    thread_local std::array<std::vector<std::uint8_t>, 4> buffers;
    auto& buffer = buffers[static_cast<std::size_t>(level)];
    buffer.resize(sizes[static_cast<std::size_t>(level)]);
    return buffer;
}

}  // namespace

std::vector<std::uint8_t> raw(std::span<const std::uint8_t> input, Options options, std::size_t reserve,
                              std::vector<std::uint8_t> out)
{
    if (input.size() > UINT32_MAX)
        throw std::runtime_error("deflate takes at most 4 GiB at once");
    const int level = std::clamp(options.level, 0, maxLevel);
    out.resize(reserve + input.size() + input.size() / 16 + 1024);
    const auto working = levelBuffer(level);
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = static_cast<std::uint32_t>(level);
    stream.level_buf = working.empty() ? nullptr : working.data();
    stream.level_buf_size = static_cast<std::uint32_t>(working.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.hist_bits = static_cast<std::uint16_t>(std::clamp(options.reachBits, 0, 15));
    stream.flush = options.last ? NO_FLUSH : SYNC_FLUSH;
    stream.end_of_stream = options.last ? 1 : 0;
    // igzip only reads its input.
    stream.next_in = const_cast<std::uint8_t*>(input.data());
    stream.avail_in = static_cast<std::uint32_t>(input.size());
    std::size_t written = reserve;
    for (;;) {
        stream.next_out = out.data() + written;
        stream.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(out.size() - written, UINT32_MAX));
        if (isal_deflate(&stream) != COMP_OK)
            throw std::runtime_error("deflate did not finish");
        written = static_cast<std::size_t>(stream.next_out - out.data());
        const bool done = stream.avail_in == 0 && (options.last ? stream.internal_state.state == ZSTATE_END : true) &&
                          stream.avail_out > 0;
        if (done)
            break;
        out.resize(out.size() * 2);  // bytes that did not compress: room for more stored blocks
    }
    out.resize(written);
    return out;
}

}  // namespace rirazovar::Deflate
