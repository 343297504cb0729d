#include "player/video_window.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <system_error>

#include "player/player_window.h"
#include "player/verero_app.h"
#include "show-support/localized.h"
#include "show-support/window_notice.h"

namespace rirazovar {

namespace {

constexpr int controlsHeight = 44;
constexpr int controlsMargin = 24;
constexpr int hideAfterMilliseconds = 2500;
// A media framework may never start on a file it was given: the video stays loading and black, and a
// damaged file never tells of its error. Ending such a load lets the error through, and a good file plays
// in the load begun anew. The first look comes after this long, each next one after twice the last, so
// that a load that is only slow (on a busy computer) is begun again less and less often.
constexpr int firstReloadAfterMilliseconds = 8000;
// A video that ends more than this short of its length stopped before its end.
constexpr qint64 endToleranceMilliseconds = 2000;
const QColor controlsText(0xf5, 0xf5, 0xf7);

QToolButton* controlButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

VideoControls::VideoControls(QMediaPlayer& player, QAudioOutput& audio, PlayerWindow& window, QWidget* parent)
    : QWidget(parent), player_(player), audio_(audio), window_(window)
{
    setObjectName(QStringLiteral("videoControls"));
    // The picture is drawn by a window of its own, which covers plain child widgets: the controls are a
    // window too, cut to a rounded bar.
    setAttribute(Qt::WA_NativeWindow);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x2c, 0x2c, 0x2e));
    colours.setColor(QPalette::WindowText, controlsText);
    colours.setColor(QPalette::ButtonText, controlsText);
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(10);
    playPause_ = controlButton(this, "playPause");
    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (player_.playbackState() == QMediaPlayer::PlayingState)
            player_.pause();
        else
            player_.play();
    });
    row->addWidget(playPause_);
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setObjectName(QStringLiteral("position"));
    position_->setFocusPolicy(Qt::NoFocus);
    connect(position_, &QSlider::sliderMoved, this, [this](int value) {
        player_.setPosition(value);
        emit sought(value);
    });
    row->addWidget(position_, 1);
    times_ = new QLabel(this);
    times_->setObjectName(QStringLiteral("times"));
    times_->setFont([] {
        QFont font;
        font.setPointSizeF(font.pointSizeF() * 0.9);
        return font;
    }());
    row->addWidget(times_);
    mute_ = controlButton(this, "mute");
    connect(mute_, &QToolButton::clicked, this, [this] { audio_.setMuted(!audio_.isMuted()); });
    row->addWidget(mute_);
    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName(QStringLiteral("volume"));
    volume_->setFocusPolicy(Qt::NoFocus);
    volume_->setRange(0, 100);
    volume_->setFixedWidth(90);
    volume_->setToolTip(ui::localized("Volume"));
    connect(volume_, &QSlider::valueChanged, this, [this](int value) { audio_.setVolume(static_cast<float>(value) / 100.0F); });
    row->addWidget(volume_);
    fullScreen_ = controlButton(this, "fullScreen");
    connect(fullScreen_, &QToolButton::clicked, &window_, &PlayerWindow::toggleFullScreen);
    row->addWidget(fullScreen_);

    connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this] {
        refresh();
        reveal();
    });
    connect(&player_, &QMediaPlayer::positionChanged, this, &VideoControls::refreshPosition);
    connect(&player_, &QMediaPlayer::durationChanged, this, &VideoControls::refreshPosition);
    connect(&audio_, &QAudioOutput::mutedChanged, this, &VideoControls::refresh);
    connect(&audio_, &QAudioOutput::volumeChanged, this, &VideoControls::refresh);

    hide_ = new QTimer(this);
    hide_->setSingleShot(true);
    hide_->setInterval(hideAfterMilliseconds);
    connect(hide_, &QTimer::timeout, this, [this] {
        if (player_.playbackState() == QMediaPlayer::PlayingState)
            hide();
    });
    // The picture's window takes the pointer's moves for itself: the pointer is watched instead.
    pointer_ = new QTimer(this);
    pointer_->setInterval(200);
    connect(pointer_, &QTimer::timeout, this, [this] {
        const QPoint now = QCursor::pos();
        if (now != lastPointer_ && window_.isActiveWindow() && window_.rect().contains(window_.mapFromGlobal(now)))
            reveal();
        lastPointer_ = now;
        // Not every backend tells of a position reached while paused.
        refreshPosition();
    });
    pointer_->start();
    window_.installEventFilter(this);
    refresh();
}

QString VideoControls::timeText(qint64 positionMilliseconds, qint64 durationMilliseconds)
{
    const bool hours = durationMilliseconds >= 3'600'000;
    const auto text = [hours](qint64 milliseconds) {
        const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
        if (hours)
            return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    };
    return text(positionMilliseconds) + QStringLiteral(" / ") + text(durationMilliseconds);
}

void VideoControls::reveal()
{
    show();
    raise();
    // Above the picture's window, which is made when the window first shows.
    if (windowHandle() != nullptr)
        windowHandle()->raise();
    hide_->start();
}

void VideoControls::retire()
{
    disconnect(&player_, nullptr, this, nullptr);
    window_.removeEventFilter(this);
    hide_->stop();
    pointer_->stop();
    hide();
    deleteLater();
}

void VideoControls::refresh()
{
    const bool playing = player_.playbackState() == QMediaPlayer::PlayingState;
    playPause_->setIcon(playerIcon(playing ? "pause" : "play", controlsText, 18));
    playPause_->setToolTip(playing ? ui::localized("Pause") : ui::localized("Play"));
    refreshPosition();
    mute_->setIcon(playerIcon(audio_.isMuted() ? "volume-x" : "volume-2", controlsText, 18));
    mute_->setToolTip(audio_.isMuted() ? ui::localized("Unmute") : ui::localized("Mute"));
    const QSignalBlocker quiet(volume_);
    volume_->setValue(static_cast<int>(std::lround(audio_.volume() * 100)));
    fullScreen_->setIcon(playerIcon(window_.isFullScreen() ? "minimize" : "maximize", controlsText, 18));
    fullScreen_->setToolTip(window_.isFullScreen() ? ui::localized("Exit Full Screen") : ui::localized("Full Screen"));
}

void VideoControls::refreshPosition()
{
    if (!position_->isSliderDown()) {
        position_->setRange(0, static_cast<int>(std::max<qint64>(0, player_.duration())));
        position_->setValue(static_cast<int>(player_.position()));
    }
    times_->setText(timeText(player_.position(), player_.duration()));
}

void VideoControls::placeOverVideo()
{
    const QWidget* video = parentWidget();
    const int width = std::min(video->width() - 2 * controlsMargin, 720);
    setGeometry((video->width() - width) / 2, video->height() - controlsHeight - controlsMargin, width, controlsHeight);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, width, controlsHeight), 12, 12);
    setMask(QRegion(bar.toFillPolygon().toPolygon()));
}

bool VideoControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)) {
        placeOverVideo();
        refresh();
        reveal();
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Begins the player's load of the address again for as long as it is loading (see
// firstReloadAfterMilliseconds).
void beginAgainWhileLoading(QMediaPlayer& player, const QUrl& url)
{
    auto* reload = new QTimer(&player);
    reload->setSingleShot(true);
    reload->setInterval(firstReloadAfterMilliseconds);
    QObject::connect(reload, &QTimer::timeout, &player, [&player, reload, url] {
        if (player.mediaStatus() != QMediaPlayer::LoadingMedia)
            return;
        const bool playing = player.playbackState() == QMediaPlayer::PlayingState;
        // The same address again would be taken as no change.
        player.setSource(QUrl());
        if (player.error() != QMediaPlayer::NoError)
            return;
        player.setSource(url);
        if (playing)
            player.play();
        reload->setInterval(reload->interval() * 2);
        reload->start();
    });
    // The load ended, one way or the other.
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, reload, [reload](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia)
            reload->stop();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, reload, &QTimer::stop);
    reload->start();
}

// Tells when a video ends well short of its length. A file cut after its index still names its whole
// length, and the media framework, reaching the end of the data (or data it cannot decode), ends the
// video there without an error: it shows the last good frame and moves the position to the end.
class EarlyEnd : public QObject {
public:
    EarlyEnd(QMediaPlayer& player, std::function<void()> endedEarly) : QObject(&player)
    {
        connect(&player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            previous_ = current_;
            current_ = position;
        });
        connect(&player, &QMediaPlayer::mediaStatusChanged, this,
                [this, &player, endedEarly = std::move(endedEarly)](QMediaPlayer::MediaStatus status) {
                    const qint64 length = player.duration();
                    if (status != QMediaPlayer::EndOfMedia || length <= 0)
                        return;
                    // The end moves the position to the length: the video got as far as the position before.
                    const qint64 reached = current_ >= length - endToleranceMilliseconds ? previous_ : current_;
                    if (length - reached > endToleranceMilliseconds)
                        endedEarly();
                });
    }

    // The user moved the video there: it got that far, whatever came before.
    void sought(qint64 position) { previous_ = current_ = position; }

    // Whether the video has shown anything of itself.
    [[nodiscard]] bool started() const { return current_ > 0 || previous_ > 0; }

private:
    qint64 previous_ = 0;
    qint64 current_ = 0;
};

}  // namespace

PlayerWindow* makeVideoWindow(const QUrl& url)
{
    auto* window = new PlayerWindow;
    window->setObjectName(QStringLiteral("videoWindow"));
    window->setWindowTitle(fileNameWithoutExtension(url));
    window->resize(1280, 720);
    QPalette black = window->palette();
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
    window->setAutoFillBackground(true);

    auto* player = new QMediaPlayer(window);
    auto* audio = new QAudioOutput(window);
    // Without a sound device (no sound server), FFmpeg's player would write the sound into an output that
    // never opened, and crash: the picture then plays alone.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        player->setAudioOutput(audio);
    auto* video = new QVideoWidget(window);
    video->setObjectName(QStringLiteral("video"));
    player->setVideoOutput(video);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(video);
    auto* controls = new VideoControls(*player, *audio, *window, window);
    controls->raise();

    // A file that cannot be played, or not to its end: the picture and its controls give way to the word
    // why, said once.
    QWidget* unplayable = makeWindowNotice(unplayableVideoHeadline(), unplayableVideoReason(), window);
    unplayable->setObjectName(QStringLiteral("unplayable"));
    QPalette light = unplayable->palette();
    light.setColor(QPalette::WindowText, controlsText);
    unplayable->setPalette(light);
    layout->addWidget(unplayable);
    unplayable->hide();
    const auto say = [video, controls = QPointer<VideoControls>(controls), unplayable](const QString& headline,
                                                                                      const QString& reason) {
        if (!unplayable->isHidden())
            return;
        unplayable->findChild<QLabel*>(QStringLiteral("headline"))->setText(headline);
        unplayable->findChild<QLabel*>(QStringLiteral("reason"))->setText(reason);
        video->hide();
        if (controls)
            controls->retire();
        unplayable->show();
    };
    const auto sayUnplayable = [say] { say(unplayableVideoHeadline(), unplayableVideoReason()); };
    const auto sayUnfinished = [say] { say(unfinishedVideoHeadline(), unfinishedVideoReason()); };
    auto* early = new EarlyEnd(*player, sayUnfinished);
    QObject::connect(controls, &VideoControls::sought, early, &EarlyEnd::sought);
    // A failure once the video has begun, the decoder's bad data among them, leaves it unfinished.
    const auto sayFailure = [early, sayUnplayable, sayUnfinished] {
        if (early->started())
            sayUnfinished();
        else
            sayUnplayable();
    };
    QObject::connect(player, &QMediaPlayer::errorOccurred, window, [sayFailure](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            sayFailure();
    });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, window, [sayFailure](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            sayFailure();
    });

    window->centre();
    // Only a regular file goes to the media framework, whose opening would wait on a FIFO (or a device,
    // or a socket) for as long as nothing writes to it.
    std::error_code error;
    if (url.isLocalFile() && !std::filesystem::is_regular_file(url.toLocalFile().toStdString(), error)) {
        sayUnplayable();
    } else {
        player->setSource(url);
        player->play();
        beginAgainWhileLoading(*player, url);
    }
    QObject::connect(window, &PlayerWindow::willClose, player, &QMediaPlayer::pause);
    return window;
}

QString unplayableVideoHeadline() { return ui::localized("This video can’t be played"); }

QString unplayableVideoReason() { return ui::localized("The file is damaged, or it is not a video."); }

QString unfinishedVideoHeadline() { return ui::localized("This video can’t be played to its end"); }

QString unfinishedVideoReason() { return ui::localized("The file is incomplete or damaged."); }

}  // namespace rirazovar
