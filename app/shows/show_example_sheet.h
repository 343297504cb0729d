#pragma once
// The example of the show video, before the user plays their own: a silent movie made from a sample
// poster, looping, with a short explanation, the way to the user's own show and Close (as Escape).
// LoopingVideo is the movie's view: muted, repeating until it is hidden, the movie fitted inside on black
// with rounded corners. It draws the frames itself, like every other view of the window, so that the
// corners round the movie too and a picture of the window (a screenshot, the picture sent with
// feedback) shows the frame on screen rather than a black hole.
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

class QMediaPlayer;
class QPushButton;
class QVideoSink;

namespace rirazovar {

class StudioSession;
class StudioSheet;

class LoopingVideo : public QWidget {
    Q_OBJECT
public:
    static constexpr int cornerRadius = 10;

    explicit LoopingVideo(const std::filesystem::path& movie, QWidget* parent = nullptr);
    ~LoopingVideo() override;

    [[nodiscard]] const std::filesystem::path& movie() const { return movie_; }
    // What the player does: repeats without end, has no sound output, and plays while shown.
    [[nodiscard]] bool loopsForever() const;
    [[nodiscard]] bool hasSound() const;
    [[nodiscard]] bool isPlaying() const;
    // The frame shown now; a null image before the first has come.
    [[nodiscard]] const QImage& frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::filesystem::path movie_;
    QMediaPlayer* player_;
    QVideoSink* sink_;
    QImage frame_;
};

class ShowExampleSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 800;
    static constexpr int padding = 24;
    static constexpr int spacing = 14;
    static constexpr int textHeight = 120;
    static constexpr int videoHeight = 320;

    // Opens the show window of a project folder, or brings it to the front.
    using OpenShow = std::function<void(const std::filesystem::path& project)>;

    // The sheet of the session's project; movie is the example when there is one. "Play it with your
    // photos" ends the sheet first and then opens the project's show.
    ShowExampleSheet(StudioSession& session, StudioSheet& sheet, OpenShow openShow,
                     const std::optional<std::filesystem::path>& movie);

    // The application's sheet: its example movie, when the resources hold it, and the show window the
    // studio's views open.
    [[nodiscard]] static QWidget* make(StudioSession& session, StudioSheet& sheet);
    // Resources/app/assets/examples/show.mp4, when that file exists.
    [[nodiscard]] static std::optional<std::filesystem::path> exampleMovie();

    [[nodiscard]] LoopingVideo* video() const { return video_; }
    [[nodiscard]] QPushButton& playButton() const { return *play_; }
    [[nodiscard]] QPushButton& closeButton() const { return *close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* scroll_ = nullptr;
    LoopingVideo* video_ = nullptr;
    QPushButton* play_;
    QPushButton* close_;
};

}  // namespace rirazovar
