#pragma once
// The video window: a video of a show in its own window, with floating controls (play and pause, the
// position with its times, the volume, full screen) that show while the pointer moves over it and
// fade when it rests while the video plays. Closing the window pauses the video. A file the media
// framework cannot play leaves the window open and says so in it, and so does a video that stops well
// before its length (a file cut short, or one whose data goes bad).
#include <QUrl>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QTimer;
class QToolButton;
class QVideoWidget;

namespace rirazovar {

class PlayerWindow;

class VideoControls : public QWidget {
    Q_OBJECT
public:
    VideoControls(QMediaPlayer& player, QAudioOutput& audio, PlayerWindow& window, QWidget* parent = nullptr);

    // "1:05 / 3:20": the position and the duration, in hours only when the video is that long.
    [[nodiscard]] static QString timeText(qint64 positionMilliseconds, qint64 durationMilliseconds);

    // Shows the controls, and hides them again after a while when the video plays.
    void reveal();

    // Hides the controls for good, before they go (later, outside any of their own signals): nothing the
    // player or the pointer does shows them again.
    void retire();

signals:
    // The user moved the video to this position (milliseconds).
    void sought(qint64 position);

private:
    void refresh();
    void refreshPosition();
    void placeOverVideo();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMediaPlayer& player_;
    QAudioOutput& audio_;
    PlayerWindow& window_;
    QToolButton* playPause_;
    QSlider* position_;
    QLabel* times_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* fullScreen_;
    QTimer* hide_;
    QTimer* pointer_;
    QPoint lastPointer_;
};

// A new video window for the file, centred, not yet shown; it already plays. Its title is the file's
// name without its extension. Anything but a regular file (a FIFO, a folder, a device) never reaches the
// media framework: the window says at once that it cannot be played.
[[nodiscard]] PlayerWindow* makeVideoWindow(const QUrl& url);

// What the player says of a video it cannot play: the headline and its reason.
[[nodiscard]] QString unplayableVideoHeadline();
[[nodiscard]] QString unplayableVideoReason();
// What it says of a video it cannot play to its end.
[[nodiscard]] QString unfinishedVideoHeadline();
[[nodiscard]] QString unfinishedVideoReason();

}  // namespace rirazovar
