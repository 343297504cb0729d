#pragma once
// The user's own music under a finished show movie: the movie's pictures are copied as they are, packet
// for packet, and beside them goes a new sound track made of the music, played from its start again
// each time it ends and cut off where the movie ends, faded in over the first second and out over the
// last quarter of the movie (at most four seconds), encoded as AAC (48 kHz, stereo, 192 kbit/s).
#include <filesystem>

namespace rirazovar::ShowVideo {

// Writes the movie `video` with `music` under it to `to`, where no file is yet; `video` and `music`
// stay as they are. The music may be any sound or movie file the media library reads; it is opened as
// a local file only, so that a playlist cannot make it read other files or addresses. Throws
// EngineError: "No video was rendered." (the movie has no pictures, looked at before the music), "That
// music file has no audio this device can read.", "That music file is too short." (half a second or
// less), "The music could not be prepared." (its sound cannot be decoded or converted), "The music
// could not be added." (no sound encoder), or the media library's text when reading or writing
// fails. On failure, what stands at `to` is the caller's to remove. Blocks; call it off the GUI thread.
void addMusic(const std::filesystem::path& video, const std::filesystem::path& music, const std::filesystem::path& to);

}  // namespace rirazovar::ShowVideo
