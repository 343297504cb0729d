#pragma once
// The media framework through which the application and the player play videos.

namespace rirazovar {

// Has Qt Multimedia play through FFmpeg, unless the environment already names a backend. Called before the
// QApplication exists: the backend is chosen once, for the whole program, when the first player is made.
void chooseVideoBackend();

}  // namespace rirazovar
