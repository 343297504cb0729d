#include "app/shows/show_example_sheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <system_error>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace fs = std::filesystem;

LoopingVideo::LoopingVideo(const fs::path& movie, QWidget* parent)
    : QWidget(parent), movie_(movie), player_(new QMediaPlayer(this)), sink_(new QVideoSink(this))
{
    // The frames come to the view, which draws each as it comes (the sink may hand them over from the
    // player's own thread: the connection brings them to this one).
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        update();
    });

    // No audio output: the example never makes a sound.
    player_->setVideoOutput(sink_);
    player_->setLoops(QMediaPlayer::Infinite);
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(movie_.string())));
}

LoopingVideo::~LoopingVideo()
{
    // A frame still on its way to the view holds a buffer of the player's pipeline: no more come, those
    // under way are dropped, and only then does the player go.
    sink_->disconnect(this);
    player_->stop();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    delete player_;
}

bool LoopingVideo::loopsForever() const { return player_->loops() == QMediaPlayer::Infinite; }

bool LoopingVideo::hasSound() const { return player_->audioOutput() != nullptr; }

bool LoopingVideo::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }

void LoopingVideo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    player_->play();
}

void LoopingVideo::hideEvent(QHideEvent* event)
{
    player_->pause();
    QWidget::hideEvent(event);
}

void LoopingVideo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Black round the movie where its proportions leave room, and before its first frame.
    painter.fillPath(corners, Qt::black);
    if (frame_.isNull())
        return;
    painter.setClipPath(corners);
    QRectF fitted(QPointF(), QSizeF(frame_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio));
    fitted.moveCenter(QRectF(rect()).center());
    painter.drawImage(fitted, frame_);
}

ShowExampleSheet::ShowExampleSheet(StudioSession& session, StudioSheet& sheet, OpenShow openShow,
                                   const std::optional<fs::path>& movie)
    : play_(new QPushButton(ui::localized("Play it with your photos"), this)),
      close_(new QPushButton(ui::localized("Close"), this))
{
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto* words = new QWidget;
    auto* wordsColumn = new QVBoxLayout(words);
    wordsColumn->setContentsMargins(0, 0, 0, 0);
    wordsColumn->setSpacing(spacing);
    // The catalogue's name of the show video, already in the user's language.
    wordsColumn->addWidget(new SheetHeader(qtext(Catalog::displayName(Catalog::showID())), std::nullopt,
                                           std::nullopt, words));
    auto* text = new QLabel(ui::localized("An example made from a sample poster: above the globe, the photos arrive "
                                          "one by one and come together as the poster, then single photos come "
                                          "forward with their dates. Yours plays with your own photos."),
                            words);
    text->setObjectName(QStringLiteral("exampleText"));
    text->setWordWrap(true);
    text->setFont(PlatformText::body());
    keepTextColour(*text, StudioPalette::secondaryInk);
    wordsColumn->addWidget(text);
    scroll_ = new SheetScrollView(textHeight, words, this);
    scroll_->installEventFilter(this);
    column->addWidget(scroll_);

    if (movie) {
        video_ = new LoopingVideo(*movie, this);
        video_->setFixedHeight(videoHeight);
        column->addWidget(video_);
    }

    auto* buttons = new QHBoxLayout;
    play_->setObjectName(QStringLiteral("playWithYourPhotos"));
    close_->setObjectName(QStringLiteral("closeExample"));
    buttons->addWidget(play_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(close_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // Escape ends the sheet as Close does; neither opens the show.
    connect(close_, &QPushButton::clicked, &sheet, &StudioSheet::finish);
    connect(play_, &QPushButton::clicked, this, [&sheet, project = session.project(), openShow = std::move(openShow)] {
        sheet.finish();
        if (openShow)
            openShow(project);
    });
}

bool ShowExampleSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The text's view takes the height of the text once it has measured it: the sheet follows.
    if (watched == scroll_ && event->type() == QEvent::Resize && window() != this)
        QMetaObject::invokeMethod(window(), &QWidget::adjustSize, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QWidget* ShowExampleSheet::make(StudioSession& session, StudioSheet& sheet)
{
    return new ShowExampleSheet(session, sheet, StudioViews::shared().openShow, exampleMovie());
}

std::optional<fs::path> ShowExampleSheet::exampleMovie()
{
    const fs::path movie = appResourcesFolder() / "assets/examples/show.mp4";
    std::error_code error;
    if (!fs::is_regular_file(movie, error))
        return std::nullopt;
    return movie;
}

}  // namespace rirazovar
