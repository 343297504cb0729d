#include "app/maker/maker_ideas_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/design/design_caption.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_page_parts.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

// The room round the picture, inside the ring.
constexpr double inset = 3;
constexpr double ringRadius = 6;
constexpr int tileSpacing = 6;

}  // namespace

MakerIdeaTile::MakerIdeaTile(MakerIdeasRow& row, int index) : QAbstractButton(&row), row_(row), index_(index)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy([] {
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        return policy;
    }());
    setAttribute(Qt::WA_Hover);
}

bool MakerIdeaTile::showsRing() const { return isChecked() || row_.hovered() == index_; }

void MakerIdeaTile::present(const QImage& image, bool current, double aspect)
{
    const bool resized = aspect != aspect_;
    image_ = image;
    aspect_ = aspect;
    setChecked(current);
    if (resized)
        updateGeometry();
    update();
}

int MakerIdeaTile::heightForWidth(int width) const
{
    const double pictureWidth = std::max(1.0, width - 2 * inset);
    return static_cast<int>(std::lround(pictureWidth / aspect_ + 2 * inset));
}

QSize MakerIdeaTile::sizeHint() const { return {60, heightForWidth(60)}; }
QSize MakerIdeaTile::minimumSizeHint() const { return {20, heightForWidth(20)}; }

void MakerIdeaTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A small soft shadow under the picture.
    for (int step = 3; step >= 1; --step) {
        QColor shadow(0, 0, 0, static_cast<int>(255 * 0.14 / 3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRect(picture.translated(0, 1).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0));
    }
    if (image_.isNull())
        painter.fillRect(picture, StudioPalette::card.resolved());
    if (image_.isNull())
        painter.fillRect(picture, StudioPalette::faintFill.resolved());
    else
        painter.drawImage(picture, image_);
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(picture);
    if (showsRing()) {
        const double width = isChecked() ? 2 : 1;
        const QColor colour = isChecked() ? StudioPalette::coral.resolved() : StudioPalette::strongHairline.resolved();
        painter.setPen(QPen(colour, width));
        const double half = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), ringRadius, ringRadius);
    }
    if (hasFocus())
        paintKeyboardFocus(painter, *this, QRectF(rect()), ringRadius);
}

void MakerIdeaTile::enterEvent(QEnterEvent* event)
{
    row_.pointerEntered(index_);
    QAbstractButton::enterEvent(event);
}

void MakerIdeaTile::leaveEvent(QEvent* event)
{
    row_.pointerLeft(index_);
    QAbstractButton::leaveEvent(event);
}

std::string MakerIdeasRow::ideasKey(const MakerPreviewRequest& request, std::string_view kind,
                                    const std::optional<std::filesystem::path>& project)
{
    std::string key;
    for (const std::string_view part :
         {std::string_view(request.occasion), std::string_view(request.mosaicStyle), std::string_view(request.paper),
          std::string_view(request.portrait ? "true" : "false"), std::string_view(request.name),
          std::string_view(request.caption), std::string_view(request.footer), kind}) {
        key += part;
        key += '|';
    }
    key += project ? project->string() : std::string();
    return key;
}

double MakerIdeasRow::tileAspect(const MakerChoices& choices)
{
    const bool shape = Shapes::shape(choices.occasionWord()).has_value();
    if (const auto size = Engine::paperMillimetres(choices.paper, shape); size && size->height > 0)
        return size->width / size->height;
    return shape ? 70.0 / 99.0 : 99.0 / 70.0;
}

MakerIdeasRow::MakerIdeasRow(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    const QString title = ui::localized("Start from a design idea");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(MakerPage::headline(title, this));
    auto* group = new QWidget(this);
    group->setAccessibleName(title);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tileSpacing);
    for (int index = 0; index < tileCount; ++index) {
        auto* tile = new MakerIdeaTile(*this, index);
        tile->setParent(group);
        tile->setObjectName(QStringLiteral("idea%1").arg(index));
        connect(tile, &QAbstractButton::clicked, this, [this, index] { use(index); });
        row->addWidget(tile, 1);
        tiles_[static_cast<std::size_t>(index)] = tile;
    }
    column->addWidget(group);
    column->addWidget(MakerPage::secondaryText(
        ui::localized("Six designs made from this poster. Use one, then change anything you like."), this));

    MakerPreviews& previews = maker_.previews();
    connect(&maker_, &MakerModel::choicesChanged, this, [this] {
        askForIdeas();
        refresh();
    });
    connect(&previews, &MakerPreviews::projectChanged, this, &MakerIdeasRow::askForIdeas);
    connect(&previews, &MakerPreviews::ideasChanged, this, &MakerIdeasRow::refresh);
    connect(&previews, &MakerPreviews::ideaImagesChanged, this, &MakerIdeasRow::refresh);
    connect(&previews, &MakerPreviews::photoToneChanged, this, &MakerIdeasRow::refresh);
    askForIdeas();
    refresh();
}

void MakerIdeasRow::askForIdeas()
{
    const MakerPreviewRequest request = maker_.previewRequest();
    const std::string kind(maker_.choices().kind.rawValue());
    std::string key = ideasKey(request, kind, maker_.previews().project());
    if (key == key_)
        return;
    key_ = std::move(key);
    ++asked_;
    maker_.previews().wantIdeas(request, kind);
}

void MakerIdeasRow::refresh()
{
    const std::vector<PosterDesign> ideas = maker_.previews().ideas();
    const MakerPreviews::IdeaImages images = maker_.previews().ideaImages();
    const double aspect = tileAspect(maker_.choices());
    for (int index = 0; index < tileCount; ++index) {
        MakerIdeaTile& tile = *tiles_[static_cast<std::size_t>(index)];
        const bool present = static_cast<std::size_t>(index) < ideas.size();
        const auto image = images.find(index);
        tile.setEnabled(present);
        if (present) {
            const PosterDesign& idea = ideas[static_cast<std::size_t>(index)];
            const QString caption = DesignCaption::caption(idea, false);
            tile.setToolTip(caption);
            tile.setAccessibleName(caption);
            tile.present(image != images.end() ? image->second : QImage(), maker_.isChosen(idea), aspect);
        } else {
            tile.setToolTip(QString());
            tile.setAccessibleName(QString());
            tile.present(QImage(), false, aspect);
        }
    }
}

void MakerIdeasRow::use(int index)
{
    const std::vector<PosterDesign> ideas = maker_.previews().ideas();
    if (index < 0 || static_cast<std::size_t>(index) >= ideas.size())
        return;
    maker_.apply(ideas[static_cast<std::size_t>(index)]);
}

void MakerIdeasRow::pointerEntered(int index)
{
    hovered_ = index;
    for (MakerIdeaTile* tile : tiles_)
        tile->update();
}

void MakerIdeasRow::pointerLeft(int index)
{
    if (hovered_ != index)
        return;
    hovered_.reset();
    for (MakerIdeaTile* tile : tiles_)
        tile->update();
}

}  // namespace rirazovar
