#include "show-support/video_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace rirazovar {

void chooseVideoBackend()
{
    // Qt 6.4's GStreamer backend, drawing through OpenGL, now and then stalls before a good file's first
    // frame (a movie's first opening in a process may stay black) or ends its stream as unlinked, and says
    // nothing of a damaged file; its FFmpeg backend plays with the same libraries that write the show's
    // videos.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace rirazovar
