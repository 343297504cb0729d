#include "app/studio/sidebar/more_options.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/command_button.h"
#include "app/studio/sidebar/sidebar_glyph.h"
#include "app/studio/sidebar/sidebar_section.h"
#include "app/studio/sidebar/size_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "engine/core/json_members.h"
#include "engine/core/subject.h"

namespace rirazovar {

std::int64_t StudioSidebar::favoritesCount(const JSON& manifest)
{
    if (const auto counted = integerMember(manifest, "favorite_catalog_count"))
        return *counted;
    std::int64_t favourites = 0;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        if (const JSON* favourite = photo.find("favorite"); favourite != nullptr && favourite->truthy())
            ++favourites;
    return favourites;
}

QString StudioSidebar::favoritesLine(const StudioSession& session)
{
    const JSON& manifest = session.manifest();
    const std::int64_t favourites = favoritesCount(manifest);
    if (favourites == 0)
        return ui::localized("No Favorites in Photos yet. Mark some with ♥ in Photos and they go in first.");
    const std::int64_t inMosaic = session.favoritesInMosaic();
    const std::int64_t photos = integerMember(session.layout(), "count").value_or(0);
    // Two sentences, each in the form its own count asks for.
    const QString used = ui::localizedCount("%lld of the %lld photos are Favorites in Photos;",
                                            static_cast<double>(inMosaic), {ui::wholeNumber(inMosaic), ui::wholeNumber(photos)});
    const auto subject = Subject::fromManifest(manifest);
    const QString all =
        subject && subject->isAlbum()
            ? ui::localizedCount("%lld Favorites in the album in all.", static_cast<double>(favourites), {ui::wholeNumber(favourites)})
            : ui::localizedCount("%lld Favorites of %@ in all.", static_cast<double>(favourites),
                                 {ui::wholeNumber(favourites), session.displayName()});
    return used + QLatin1Char(' ') + all;
}

MoreOptionsRow::MoreOptionsRow(QWidget* parent)
    : ContentButton(parent), chevron_(nullptr), title_(nullptr), subtitle_(nullptr)
{
    title_ = sidebarLabel(ui::localized("More options"), PlatformText::headline(), StudioPalette::ink, this);
    subtitle_ = sidebarLabel(QString(), PlatformText::caption(), StudioPalette::secondaryInk, this);
    subtitle_->setWordWrap(true);
    // The chevron stands in the middle of the title's first line.
    const int line = title_->fontMetrics().height();
    chevron_ = new SidebarGlyph("chevron.right", chevronPoints, StudioPalette::secondaryInk, QSize(chevronWidth, line), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(chevron_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void MoreOptionsRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
}

FavoritesBlock::FavoritesBlock(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), label_(nullptr), line_(sidebarNote(QString(), this)),
      update_(new CommandButton(ui::localized("Update Favorites from Photos"), this))
{
    label_ = sidebarLabel(ui::localized("Favorites"), blockLabelFont(), StudioPalette::ink, this);
    update_->setToolTip(plainToolTip(ui::localized("Marked more photos with ♥ in Photos? They go in first.")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(label_);
    column->addWidget(line_);
    column->addWidget(update_, 0, Qt::AlignLeft);
    connect(update_, &QPushButton::clicked, this,
            [this] { session_.run(QStringLiteral("favorites"), JSON::object()); });
    connect(&session_, &StudioSession::manifestChanged, this, &FavoritesBlock::follow);
    connect(&session_, &StudioSession::layoutChanged, this, &FavoritesBlock::follow);
    connect(&session_, &StudioSession::settingsChanged, this, &FavoritesBlock::follow);
    connect(&session_, &StudioSession::jobChanged, this, &FavoritesBlock::follow);
    follow();
}

void FavoritesBlock::follow()
{
    line_->setText(StudioSidebar::favoritesLine(session_));
    update_->setEnabled(!session_.job().busy);
}

MoreOptions::MoreOptions(StudioSession& session, bool open, QWidget* parent)
    : QWidget(parent), session_(session), open_(open), row_(new MoreOptionsRow(this)), group_(new QWidget(this)),
      favorites_(nullptr), fade_(new QGraphicsOpacityEffect(group_))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(row_);
    auto* blocks = new QVBoxLayout(group_);
    blocks->setContentsMargins(groupIndent, groupGap, 0, 0);
    blocks->setSpacing(groupSpacing);
    favorites_ = new FavoritesBlock(session_, group_);
    blocks->addWidget(favorites_);
    column->addWidget(group_);
    // The fade is on only while the group fades: an effect draws the group through an image of its own.
    fade_->setEnabled(false);
    group_->setGraphicsEffect(fade_);

    animation_.setDuration(animationMilliseconds);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showProgress(value.toDouble()); });
    connect(&animation_, &QVariantAnimation::finished, this, [this] { showProgress(1); });
    connect(row_, &QAbstractButton::clicked, this, &MoreOptions::flipRequested);
    connect(&session_, &StudioSession::layoutChanged, this, &MoreOptions::follow);
    follow();
    showProgress(1);
}

void MoreOptions::setOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    follow();
    animation_.stop();
    showProgress(0);
    animation_.start();
}

void MoreOptions::showProgress(double progress)
{
    const bool done = progress >= 1;
    // The chevron turns from where it was to where it goes; the group fades in, or out before it goes.
    const double from = open_ ? 0 : 90;
    const double to = open_ ? 90 : 0;
    row_->chevron().setAngle(from + (to - from) * progress);
    group_->setVisible(open_ || !done);
    fade_->setEnabled(!done);
    fade_->setOpacity(open_ ? progress : 1 - progress);
}

void MoreOptions::follow()
{
    const bool differ = StudioSidebar::paperSystemsDiffer();
    if (differ && paperSize_ == nullptr) {
        paperSize_ = new PaperSizeBlock(session_, group_);
        static_cast<QVBoxLayout*>(group_->layout())->insertWidget(0, paperSize_);
    }
    if (paperSize_ != nullptr)
        paperSize_->setVisible(differ);  // a block made while the group is shown shows at once
    row_->subtitle().setText(differ ? ui::localized("Centimetre or US sizes, Favorites") : ui::localized("Favorites"));
    row_->subtitle().setVisible(!open_);
    row_->setAccessibleName(ui::localized("More options"));
    row_->setAccessibleDescription(open_ ? ui::localized("Collapse") : ui::localized("Expand"));
}

}  // namespace rirazovar
