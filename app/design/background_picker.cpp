#include "app/design/background_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/base/qt_text.h"
#include "app/design/own_colour_panel.h"
#include "app/look/rounded_box.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/accessible_value.h"
#include "engine/composition/poster_colours.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

QLabel* noteLabel(QWidget* parent, AdaptiveColour colour)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(PlatformText::callout());
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    keepTextColour(*label, colour);
    return label;
}

}  // namespace

// ---- SwatchButton ----

SwatchButton::SwatchButton(QBrush fill, const QString& title, QWidget* parent) : QAbstractButton(parent), fill_(std::move(fill))
{
    setAccessibleName(title);
    setToolTip(plainToolTip(title));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleValue(*this, QString());
}

void SwatchButton::setFill(const QBrush& fill)
{
    fill_ = fill;
    update();
}

void SwatchButton::setHelp(const std::optional<QString>& help)
{
    setToolTip(plainToolTip(help.value_or(title())));
}

void SwatchButton::setChosen(bool chosen)
{
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    setAccessibleValue(*this, chosen ? QStringLiteral("chosen") : QString());
    update();
}

void SwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF square(0, 0, side, side);
    if (chosen_) {
        painter.setPen(QPen(StudioPalette::coral.resolved(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.adjusted(1, 1, -1, -1));
    }
    const QRectF disc = square.adjusted(4, 4, -4, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(disc);
    painter.setPen(QPen(StudioPalette::strongHairline.resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawEllipse(square.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// ---- BackgroundPicker ----

QString BackgroundPicker::groundName(QAnyStringView id)
{
    // Each name a literal of its own, so that the catalogue check sees it.
    if (id == QLatin1String("ivory"))
        return ui::localized("Warm ivory");
    if (id == QLatin1String("white"))
        return ui::localized("Gallery white");
    if (id == QLatin1String("midnight"))
        return ui::localized("Midnight");
    if (id == QLatin1String("christmas-green"))
        return ui::localized("Christmas green");
    if (id == QLatin1String("soft-pink"))
        return ui::localized("Soft pink");
    if (id == QLatin1String("sea-blue"))
        return ui::localized("Sea blue");
    if (id == QLatin1String("sand"))
        return ui::localized("Sand");
    if (id == QLatin1String("butter"))
        return ui::localized("Butter");
    if (id == QLatin1String("soft-black"))
        return ui::localized("Soft black");
    if (id == QLatin1String("light-grey"))
        return ui::localized("Light grey");
    if (id == QLatin1String("photos"))
        return ui::localized("From your photos");
    return ui::localized("Own colour");
}

const QConicalGradient& BackgroundPicker::colourWheel()
{
    static const QConicalGradient wheel = [] {
        // Qt's conical gradient runs counter-clockwise from the right; the wheel runs clockwise, so each
        // hue sits at the far end of the circle.
        QConicalGradient gradient(0.5, 0.5, 0);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        for (const double hue : {0.0, 0.1, 0.18, 0.33, 0.5, 0.62, 0.78, 0.9, 1.0})
            gradient.setColorAt(1.0 - hue, QColor::fromHsvF(static_cast<float>(hue < 1 ? hue : 0), 0.42F, 0.93F));
        return gradient;
    }();
    return wheel;
}

const std::vector<Swatch>& BackgroundPicker::paletteSwatches()
{
    static const std::vector<Swatch> swatches = [] {
        std::vector<Swatch> result;
        for (const char* id : {"ivory", "white", "midnight"}) {
            const auto& table = Engine::palettes();
            const auto found = table.find(std::string_view(id));
            const std::string hex = found != table.end() ? found->second.bg : std::string("#ffffff");
            result.push_back(Swatch{QString::fromLatin1(id), groundName(QString::fromLatin1(id)), colorFromHex(qtext(hex))});
        }
        return result;
    }();
    return swatches;
}

QString BackgroundPicker::groundsTaskID(const StudioSession& session)
{
    const JSON& layout = session.layout();
    const JSON& settings = session.settings();
    QString kind;
    if (const JSON* value = settings.find(DesignProfiles::settingsKey); value != nullptr)
        kind = qtext(value->asStringView().value_or(std::string_view()));
    std::int64_t count = 0;
    if (const JSON* value = layout.find("count"); value != nullptr)
        count = value->asInt().value_or(0);
    QString firstTile;
    if (const JSON* tiles = layout.find("tiles"); tiles != nullptr) {
        if (const auto elements = tiles->asArray(); elements.has_value() && !elements->empty())
            if (const JSON* id = (*elements)[0].find("id"); id != nullptr)
                firstTile = qtext(id->asStringView().value_or(std::string_view()));
    }
    return QStringList{session.occasion(), kind, QString::number(count), firstTile}.join(QLatin1Char('|'));
}

std::optional<QString> BackgroundPicker::shownOwnColour(const StudioSession& session)
{
    const std::optional<QString> own = session.ownBackground();
    if (!own)
        return std::nullopt;
    for (const auto& ground : session.suggestedGrounds())
        if (qtext(ground.hex) == *own)
            return std::nullopt;
    return own;
}

std::optional<BackgroundPicker::ColourNotes> BackgroundPicker::colourNotes(const StudioSession& session)
{
    const std::optional<QString> own = shownOwnColour(session);
    if (!own)
        return std::nullopt;
    const std::optional<JSON> layout = session.layout();
    const PosterColours printed = Engine::posterColours(layout);
    const std::vector<PosterColours::Note> notes = Engine::colourNotes(layout);
    const auto has = [&notes](PosterColours::Note note) { return std::find(notes.begin(), notes.end(), note) != notes.end(); };

    QString name = ui::localized("Own colour");
    for (const auto& suggestion : PosterColours::suggestions)
        if (qtext(suggestion.hex) == *own) {
            name = groundName(qtext(suggestion.id));
            break;
        }
    ColourNotes result;
    result.nameLine = name + QStringLiteral(" · ") + qtext(printed.bg).toUpper();
    if (has(PosterColours::Note::readable)) {
        const std::string requested = own->toStdString();
        result.readable = PosterColours::luminance(requested) < PosterColours::luminance(printed.bg)
                              ? ui::localized("Made a little lighter, so the name and caption stay easy to read.")
                              : ui::localized("Made a little darker, so the name and caption stay easy to read.");
    }
    if (has(PosterColours::Note::printable))
        result.printable = ui::localized("Brighter than paper can print, so the poster uses the closest printable colour.");
    if (has(PosterColours::Note::veryDark))
        result.veryDark = ui::localized(
            "Very dark: on paper it prints a little less deep than on screen, and the shape behind the photos shows less.");
    return result;
}

// ---- ChipGrid ----

ChipGrid::ChipGrid(const StudioViews::GridColumns& columns, QWidget* parent) : QWidget(parent), columns_(columns)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double ChipGrid::cell() const { return std::max<double>(SwatchButton::side, columns_.minimum); }

int ChipGrid::columnsFor(int width) const
{
    return std::max(1, static_cast<int>(std::floor((width + columns_.spacing) / (cell() + columns_.spacing))));
}

std::vector<QWidget*> ChipGrid::chips() const
{
    std::vector<QWidget*> result;
    for (QObject* child : children())
        if (auto* chip = qobject_cast<SwatchButton*>(child); chip != nullptr && !chip->isHidden())
            result.push_back(chip);
    return result;
}

int ChipGrid::heightForWidth(int width) const
{
    const int count = static_cast<int>(chips().size());
    const int rows = (count + columnsFor(width) - 1) / columnsFor(width);
    return rows == 0 ? 0 : static_cast<int>(std::ceil(rows * SwatchButton::side + (rows - 1) * rowSpacing));
}

QSize ChipGrid::sizeHint() const
{
    const int width = static_cast<int>(std::ceil(6 * cell() + 5 * columns_.spacing));
    return {width, heightForWidth(width)};
}

QSize ChipGrid::minimumSizeHint() const { return {SwatchButton::side, heightForWidth(SwatchButton::side)}; }

void ChipGrid::place()
{
    const int perRow = columnsFor(width());
    int index = 0;
    for (QWidget* chip : chips()) {
        const int row = index / perRow;
        const int column = index % perRow;
        const double x = column * (cell() + columns_.spacing) + (cell() - SwatchButton::side) / 2;
        chip->move(static_cast<int>(std::round(x)), row * (SwatchButton::side + rowSpacing));
        ++index;
    }
    // The rows' height is the least the grid takes, whatever its container asks of it: a chip on a row
    // without room could be neither seen nor chosen.
    setMinimumHeight(heightForWidth(width()));
    updateGeometry();
}

void ChipGrid::resizeEvent(QResizeEvent*) { place(); }

// ---- BackgroundPicker ----

BackgroundPicker::BackgroundPicker(StudioSession& session, const StudioViews::GridColumns& columns, QWidget* parent)
    : QWidget(parent), session_(&session), columns_(columns)
{
    setObjectName(QStringLiteral("backgroundPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* grid = new ChipGrid(columns, this);
    grid->setObjectName(QStringLiteral("chipGrid"));
    layout->addWidget(grid);

    for (const Swatch& swatch : paletteSwatches()) {
        auto* chip = new SwatchButton(QBrush(swatch.color), swatch.title, grid);
        chip->setObjectName(QStringLiteral("palette-") + swatch.id);
        connect(chip, &QAbstractButton::clicked, this, [this, id = swatch.id, chip] {
            if (session_ && !chip->isChosen())
                session_->run(QStringLiteral("render"), JSON::object({{"palette", JSON(id.toStdString())}}));
        });
        palettes_.push_back(chip);
    }
    ownChip_ = new SwatchButton(QBrush(colourWheel()), ui::localized("Own colour"), grid);
    ownChip_->setObjectName(QStringLiteral("ownColour"));
    ownChip_->setHelp(ui::localized("Choose any colour"));
    connect(ownChip_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            OwnColourPanel::shared().open(*session_);
    });

    notes_ = new QWidget(this);
    notes_->setObjectName(QStringLiteral("colourNotes"));
    auto* notesLayout = new QVBoxLayout(notes_);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->setSpacing(6);
    nameLine_ = noteLabel(notes_, StudioPalette::secondaryInk);
    nameLine_->setObjectName(QStringLiteral("colourName"));
    nameLine_->setWordWrap(false);
    readable_ = noteLabel(notes_, StudioPalette::secondaryInk);
    readable_->setObjectName(QStringLiteral("readableNote"));
    printable_ = noteLabel(notes_, StudioPalette::secondaryInk);
    printable_->setObjectName(QStringLiteral("printableNote"));
    // Cream behind the printer symbol and the sentence.
    veryDarkBox_ = new RoundedBox(StudioPalette::butterWash, 6, notes_);
    veryDarkBox_->setObjectName(QStringLiteral("veryDarkNote"));
    auto* boxLayout = new QHBoxLayout(veryDarkBox_);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    boxLayout->setSpacing(6);
    auto* printer = new QLabel(veryDarkBox_);
    printer->setPixmap(SystemImage::pixmap("printer", 14, StudioPalette::secondaryInk.resolved(), devicePixelRatioF()));
    printer->setAlignment(Qt::AlignTop);
    boxLayout->addWidget(printer, 0, Qt::AlignTop);
    veryDark_ = noteLabel(veryDarkBox_, StudioPalette::ink);
    boxLayout->addWidget(veryDark_, 1);
    for (QWidget* part : std::initializer_list<QWidget*>{nameLine_, readable_, printable_, veryDarkBox_})
        notesLayout->addWidget(part);
    layout->addWidget(notes_);
    layout->addStretch(1);

    connect(&session, &StudioSession::layoutChanged, this, &BackgroundPicker::refresh);
    connect(&session, &StudioSession::settingsChanged, this, &BackgroundPicker::refresh);
    connect(&session, &StudioSession::jobChanged, this, &BackgroundPicker::refresh);
    connect(&session, &StudioSession::suggestedGroundsChanged, this, [this] {
        rebuildSuggestions();
        refresh();
    });
    rebuildSuggestions();
    refresh();
}

std::vector<SwatchButton*> BackgroundPicker::chips() const
{
    std::vector<SwatchButton*> result = palettes_;
    result.insert(result.end(), suggested_.begin(), suggested_.end());
    result.push_back(ownChip_);
    return result;
}

void BackgroundPicker::rebuildSuggestions()
{
    if (!session_)
        return;
    for (SwatchButton* chip : suggested_)
        delete chip;
    suggested_.clear();
    auto* grid = static_cast<ChipGrid*>(ownChip_->parentWidget());
    for (const auto& ground : session_->suggestedGrounds()) {
        const QString hex = qtext(ground.hex);
        auto* chip = new SwatchButton(QBrush(colorFromHex(hex)), groundName(qtext(ground.ground)), grid);
        chip->setObjectName(QStringLiteral("suggested-") + hex);
        connect(chip, &QAbstractButton::clicked, this, [this, hex, chip] {
            if (session_ && !chip->isChosen())
                session_->run(QStringLiteral("render"), JSON::object({{"background", JSON(hex.toStdString())}}));
        });
        chip->show();
        suggested_.push_back(chip);
    }
    // The own colour chip stays last.
    ownChip_->setParent(nullptr);
    ownChip_->setParent(grid);
    ownChip_->show();
    grid->place();
    updateGeometry();
}

void BackgroundPicker::refresh()
{
    if (!session_)
        return;
    const StudioSession& session = *session_;
    const bool busy = session.job().busy;
    const std::optional<QString> own = session.ownBackground();
    const std::optional<QString> shown = shownOwnColour(session);
    QString palette = QStringLiteral("ivory");
    if (const JSON* value = session.layout().find("palette"); value != nullptr)
        if (const auto name = value->asStringView())
            palette = qtext(*name);

    for (std::size_t i = 0; i < palettes_.size(); ++i) {
        palettes_[i]->setChosen(!own && palette == paletteSwatches()[i].id);
        palettes_[i]->setEnabled(!busy);
    }
    const auto& grounds = session.suggestedGrounds();
    for (std::size_t i = 0; i < suggested_.size() && i < grounds.size(); ++i) {
        suggested_[i]->setChosen(own && *own == qtext(grounds[i].hex));
        suggested_[i]->setEnabled(!busy);
    }
    ownChip_->setChosen(shown.has_value());
    ownChip_->setEnabled(!busy);
    ownChip_->setFill(shown ? QBrush(colorFromHex(qtext(Engine::posterColours(session.layout()).bg)))
                            : QBrush(colourWheel()));
    refreshNotes();
    loadGroundsWhenNeeded();
}

void BackgroundPicker::refreshNotes()
{
    const auto notes = session_ ? colourNotes(*session_) : std::nullopt;
    notes_->setVisible(notes.has_value());
    if (!notes)
        return;
    nameLine_->setText(notes->nameLine);
    readable_->setText(notes->readable.value_or(QString()));
    readable_->setVisible(notes->readable.has_value());
    printable_->setText(notes->printable.value_or(QString()));
    printable_->setVisible(notes->printable.has_value());
    veryDark_->setText(notes->veryDark.value_or(QString()));
    veryDarkBox_->setVisible(notes->veryDark.has_value());
}

void BackgroundPicker::loadGroundsWhenNeeded()
{
    // The suggestions are asked for while the picker is on screen, and again for a new identity; the
    // session publishes them only when they changed.
    if (!session_ || !isVisible())
        return;
    const QString identity = groundsTaskID(*session_);
    if (groundsTask_ == identity)
        return;
    groundsTask_ = identity;
    ++groundsLoads_;
    (void)session_->loadSuggestedGrounds();
}

void BackgroundPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming on screen asks again.
    groundsTask_.reset();
    loadGroundsWhenNeeded();
}

int BackgroundPicker::heightForWidth(int width) const { return layout()->heightForWidth(width); }

QSize BackgroundPicker::sizeHint() const { return layout()->sizeHint(); }

QSize BackgroundPicker::minimumSizeHint() const { return layout()->minimumSize(); }

}  // namespace rirazovar
