#include "app/studio/sidebar/number_of_photos.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <memory>

#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/base/qt_text.h"
#include "app/session/studio_session.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_style.h"
#include "app/studio/command_button.h"
#include "app/studio/mini_mosaic.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/fitting_label.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// What the footer reads of the layout.
struct LayoutCount {
    std::string density;
    std::string paper;
    std::int64_t target = 0;
};

LayoutCount readLayout(const JSON& layout)
{
    LayoutCount count;
    count.density = stringMember(layout, "density").value_or("balanced");
    count.paper = stringMember(layout, "paper").value_or("A2");
    try {
        count.target = Engine::targetForDensity(count.paper, count.density);
    } catch (const EngineError&) {
        // An unknown paper or density asks for no number of photos.
        count.target = 0;
    }
    return count;
}

// A length with the short symbol of its unit and one digit after the separator, in ICU's locale.
QString measurement(double value, bool inches)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
            .unit(inches ? icu::MeasureUnit::getInch() : icu::MeasureUnit::getCentimeter())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(icu::number::Precision::fixedFraction(1))
            .formatDouble(value, status)
            .toString(status);
    if (U_FAILURE(status))
        return QLocale().toString(value, 'f', 1) + (inches ? QStringLiteral(" in") : QStringLiteral(" cm"));
    return qtextOfIcu(text);
}

}  // namespace

std::array<NumberOfPhotos::Density, 3> NumberOfPhotos::densities()
{
    return {{
        {"spacious", ui::localized("Fewer"), 3, ui::localized("Fewer, larger photos: every face easy to see")},
        {"balanced", ui::localized("Balanced"), 5, ui::localized("Between the two")},
        {"detailed", ui::localized("More"), 7, ui::localized("More, smaller photos: more memories, each one smaller")},
    }};
}

bool StudioSidebar::layoutMatchesDensity(const JSON& layout)
{
    const auto requested = integerMember(layout, "requested");
    return !requested || *requested == readLayout(layout).target;
}

QString StudioSidebar::photoCountLine(const JSON& layout)
{
    const std::int64_t tiles = integerMember(layout, "count").value_or(0);
    const QString count = ui::wholeNumber(tiles);
    const JSON* tile = layout.find("tile_mm");
    const std::optional<double> millimetres = tile != nullptr ? tile->asDouble() : std::nullopt;
    if (!millimetres || !(*millimetres > 0))
        return ui::localizedCount("%lld photos", tiles, {count});
    const std::string paper = stringMember(layout, "paper").value_or("A2");
    const bool inches = Engine::inches().contains(paper);
    const QString length = measurement(inches ? *millimetres / 25.4 : *millimetres / 10, inches);
    return ui::localizedCount("%lld photos, each about %@ wide", tiles, {count, length});
}

NumberOfPhotos::NumberOfPhotos(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Number of photos"), parent), session_(session), countLine_(nullptr),
      layOutAgain_(nullptr)
{
    auto* row = new QWidget(this);
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(tileSpacing);
    const auto table = densities();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Density& density = table[i];
        const QString& title = density.title;
        auto* tile = new ContentButton(row);
        auto* contents = new QVBoxLayout(tile);
        contents->setContentsMargins(0, tilePadding, 0, tilePadding);
        contents->setSpacing(2);
        contents->addWidget(new MiniMosaic(density.cells, tile), 0, Qt::AlignHCenter);
        contents->addWidget(new FittingLabel(title, titleMinimumScale, tile));
        tile->setAccessibleName(title);
        tile->setToolTip(plainToolTip(density.help));
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleValue(*tile, QString());
        const std::string id(density.id);
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            session_.run(QStringLiteral("recalculate"), JSON::object({{"density", id}}));
        });
        tiles->addWidget(tile, 1);
        tiles_[i] = tile;
    }
    addBlock(row);

    countLine_ = sidebarNote(QString(), this);
    addBlock(countLine_);

    layOutAgain_ = new CommandButton(QString(), this);
    connect(layOutAgain_, &QPushButton::clicked, this, [this] {
        session_.run(QStringLiteral("recalculate"), JSON::object({{"density", readLayout(session_.layout()).density}}));
    });
    addBlock(layOutAgain_, Qt::AlignLeft);

    connect(&session_, &StudioSession::layoutChanged, this, &NumberOfPhotos::follow);
    connect(&session_, &StudioSession::jobChanged, this, &NumberOfPhotos::follow);
    follow();
}

void NumberOfPhotos::follow()
{
    const JSON& layout = session_.layout();
    const LayoutCount count = readLayout(layout);
    const bool matches = StudioSidebar::layoutMatchesDensity(layout);
    const bool busy = session_.job().busy;
    const auto table = densities();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool inUse = table[i].id == count.density;
        ChoiceStyle::apply(*tiles_[i], inUse && matches);
        setAccessibleValue(*tiles_[i], inUse ? ui::localized("chosen") : QString());
        tiles_[i]->setEnabled(!busy);
    }
    countLine_->setText(StudioSidebar::photoCountLine(layout));
    layOutAgain_->setText(ui::localized("Lay out again for %@", {QString::fromStdString(Engine::paperLabel(count.paper))}));
    layOutAgain_->setToolTip(plainToolTip(ui::localizedCount(
        "Fits about %lld photos to the paper. Keeps your replacements and exclusions.", count.target, {ui::wholeNumber(count.target)})));
    layOutAgain_->setEnabled(!busy);
    layOutAgain_->setVisible(!matches);
}

}  // namespace rirazovar
