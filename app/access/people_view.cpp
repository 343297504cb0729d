#include "app/access/people_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/cache_status.h"
#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/cache_progress_line.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/system_images.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/choice_style.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/error_text_view.h"
#include "app/studio/studio_divider.h"

namespace rirazovar {

namespace {

// The room round the header, the lists and the bar.
constexpr int sideMargin = 36;

QLabel* peopleLabel(const QString& text, const QFont& font, AdaptiveColour colour, QWidget* parent)
{
    QLabel* label = rirazovar::plainLabel(text, font, parent);
    keepTextColour(*label, colour);
    return label;
}

QFont semibold(QFont font, bool on = true)
{
    font.setWeight(on ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The secondary ink on its way to the accent: 0 gives the ink, 1 the accent.
QColor towardsAccent(AdaptiveColour accent, double amount)
{
    return mixedColour(StudioPalette::secondaryInk.resolved(), accent.resolved(), amount);
}

// A vertical scroll area with its indicators, holding a column with the room the lists keep round them.
QScrollArea* scrollingColumn(QWidget* parent, QVBoxLayout*& column, int spacing)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    column = new QVBoxLayout(content);
    column->setContentsMargins(sideMargin, 26, sideMargin, 26);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    return scroll;
}

// The section titles of the trips and days.
StudioLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* title = new StudioLabel(StyledText{{text, StudioFont::studioSmallTitle(), StudioPalette::headlineInk}}, parent);
    title->setHeading(true);
    return title;
}

// A grid of square previews: adaptive columns of at least 96 points, 8 points apart.
class PreviewGrid : public QWidget {
public:
    static constexpr int minimum = 96;
    static constexpr int spacing = 8;

    PreviewGrid(const std::vector<std::filesystem::path>& files, QWidget* parent) : QWidget(parent)
    {
        for (const auto& file : files) {
            auto* cell = new ProjectImage(file, ProjectImage::ContentMode::fill, this);
            cell->setCornerRadius(6);
            cells_.push_back(cell);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const auto [count, side] = columns(width);
        const int rows = (static_cast<int>(cells_.size()) + count - 1) / count;
        return rows == 0 ? 0 : rows * side + (rows - 1) * spacing;
    }
    [[nodiscard]] QSize sizeHint() const override { return {minimum, heightForWidth(std::max(width(), minimum))}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {minimum, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const auto [count, side] = columns(width());
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const int column = static_cast<int>(i) % count;
            const int row = static_cast<int>(i) / count;
            cells_[i]->setGeometry(column * (side + spacing), row * (side + spacing), side, side);
        }
    }

private:
    [[nodiscard]] static std::pair<int, int> columns(int width)
    {
        const int count = std::max(1, (width + spacing) / (minimum + spacing));
        return {count, std::max(1, (width - (count - 1) * spacing) / count)};
    }

    std::vector<ProjectImage*> cells_;
};

}  // namespace

PeopleView::PeopleView(PhotosAccess* access, AdaptiveColour accent, QWidget* parent)
    : QWidget(parent), model_(new PeopleModel(access, this)), accent_(accent)
{
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(searchPause);
    connect(&searchTimer_, &QTimer::timeout, this, &PeopleView::searchAfterPause);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeHeader());
    stack->addWidget(new StudioDivider(this));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("content"));
    loadingPanel_ = new QWidget(pages_);
    loadingPanel_->setObjectName(QStringLiteral("loadingPanel"));
    {
        auto* column = new QVBoxLayout(loadingPanel_);
        column->setSpacing(12);
        column->addStretch(1);
        auto* spinner = new BusySpinner(loadingPanel_);
        keepTextColour(*spinner, StudioPalette::headlineInk);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        loadingTitle_ = plainLabel(QString(), PlatformText::body(), loadingPanel_);
        loadingTitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        loadingDetail_ = peopleLabel(QString(), PlatformText::callout(), StudioPalette::secondaryInk, loadingPanel_);
        loadingDetail_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(loadingTitle_);
        column->addWidget(loadingDetail_);
        column->addStretch(1);
    }
    failurePanel_ = new QWidget(pages_);
    failurePanel_->setObjectName(QStringLiteral("failurePanel"));
    {
        auto* centring = new QHBoxLayout(failurePanel_);
        auto* holder = new QWidget(failurePanel_);
        holder->setMaximumWidth(520);
        failureColumn_ = new QVBoxLayout(holder);
        failureColumn_->setContentsMargins(0, 0, 0, 0);
        failureColumn_->setSpacing(12);
        failureColumn_->addStretch(1);
        failureTitle_ = plainLabel(QString(), PlatformText::headline(), holder);
        failureTitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        failureColumn_->addWidget(failureTitle_);
        failureText_ = new ErrorTextView(QString(), holder);
        failureColumn_->addWidget(failureText_);
        auto* retry = new QPushButton(ui::localized("Try again"), holder);
        retry->setObjectName(QStringLiteral("tryAgain"));
        retry->setAutoDefault(false);
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (failureRetry_)
                failureRetry_();
        });
        failureColumn_->addWidget(retry, 0, Qt::AlignHCenter);
        failureColumn_->addStretch(1);
        centring->addStretch(1);
        centring->addWidget(holder, 10);
        centring->addStretch(1);
    }
    pages_->addWidget(loadingPanel_);
    pages_->addWidget(failurePanel_);
    pages_->addWidget(makePeoplePage());
    pages_->addWidget(makeAlbumsPage());
    pages_->addWidget(makeEventsPage());
    QVBoxLayout* searchColumn = nullptr;
    searchPage_ = scrollingColumn(pages_, searchColumn, 0);
    searchPage_->setObjectName(QStringLiteral("searchPage"));
    searchColumn->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(searchPage_);
    stack->addWidget(pages_, 1);

    stack->addWidget(new StudioDivider(this));
    stack->addWidget(makeBottomBar());

    emphasisAnimation_ = new QPropertyAnimation(this, "emphasis", this);
    emphasisAnimation_->setDuration(animationTime);
    emphasisAnimation_->setEasingCurve(QEasingCurve::OutCubic);

    connect(model_, &PeopleModel::stateChanged, this, &PeopleView::refreshContent);
    connect(model_, &PeopleModel::albumsChanged, this, &PeopleView::refreshContent);
    connect(model_, &PeopleModel::eventsChanged, this, &PeopleView::refreshContent);
    connect(model_, &PeopleModel::searchChanged, this, &PeopleView::searchChanged);
    connect(model_, &PeopleModel::countsChanged, this, &PeopleView::countsChanged);
    connect(&Appearance::shared(), &Appearance::changed, this, &PeopleView::refreshBar);
    refresh();
}

PeopleView::~PeopleView() = default;

// ---- The parts of the screen ----

QWidget* PeopleView::makeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(sideMargin, 30, sideMargin, 20);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);

    QFont small = PlatformText::sized(QApplication::font(), 11);
    small.setWeight(QFont::DemiBold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    column->addWidget(peopleLabel(QLocale().toUpper(ui::localized("Photos")), small, StudioPalette::secondaryInk, header));
    auto* heading = new StudioLabel(StyledText{{ui::localized("Who, or what, is this poster for?"), StudioFont::studioTitle(),
                                              StudioPalette::headlineInk}},
                                  header);
    heading->setObjectName(QStringLiteral("title"));
    heading->setHeading(true);
    column->addWidget(heading);

    // The modes, 12 points under the title.
    column->addSpacing(6);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const Mode mode : allModes) {
        auto* chip = new QPushButton(title(mode), header);
        chip->setObjectName(QStringLiteral("mode-") + rawValue(mode));
        chip->setAutoDefault(false);
        // A chosen chip reads as checked to assistive technology.
        chip->setCheckable(true);
        ChoiceStyle::apply(*chip, false);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto* explained = new QVBoxLayout;
    explained->setSpacing(2);
    explanation_ = peopleLabel(QString(), PlatformText::body(), StudioPalette::secondaryInk, header);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explained->addWidget(explanation_);
    explained->addWidget(new CacheProgressLine(CacheStatus::shared(), header));
    column->addLayout(explained);

    searchField_ = new QLineEdit(header);
    searchField_->setObjectName(QStringLiteral("search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->installEventFilter(this);
    connect(searchField_, &QLineEdit::textChanged, this, &PeopleView::setSearch);
    column->addWidget(searchField_, 0, Qt::AlignLeft);

    row->addLayout(column, 1);
    return header;
}

QWidget* PeopleView::makePeoplePage()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollingColumn(pages_, column, 26);
    scroll->setObjectName(QStringLiteral("peoplePage"));
    QWidget* content = scroll->widget();
    noOneLabel_ = peopleLabel(QString(), PlatformText::body(), StudioPalette::secondaryInk, content);
    noOneLabel_->setObjectName(QStringLiteral("listMessage"));
    column->addWidget(noOneLabel_);
    namedGrid_ = makeGrid(SubjectCard::Kind::person, CardGrid::peopleColumns, QStringLiteral("people"),
                          ui::localized("People"), content);
    column->addWidget(namedGrid_);

    namelessSection_ = new QWidget(content);
    auto* section = new QVBoxLayout(namelessSection_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(16);
    unnamedToggle_ = new QPushButton(namelessSection_);
    unnamedToggle_->setObjectName(QStringLiteral("unnamedToggle"));
    unnamedToggle_->setFlat(true);
    unnamedToggle_->setAutoDefault(false);
    unnamedToggle_->setFont(PlatformText::body());
    unnamedToggle_->setLayoutDirection(Qt::RightToLeft);
    unnamedToggle_->setIconSize(QSize(12, 12));
    keepTextColour(*unnamedToggle_, StudioPalette::secondaryInk);
    {
        // The flat button draws its text in the button text colour.
        const auto apply = [this] {
            QPalette palette = unnamedToggle_->palette();
            palette.setColor(QPalette::ButtonText, StudioPalette::secondaryInk.resolved());
            unnamedToggle_->setPalette(palette);
        };
        apply();
        connect(&Appearance::shared(), &Appearance::changed, unnamedToggle_, apply);
    }
    connect(unnamedToggle_, &QAbstractButton::clicked, this, [this] { setShowUnnamed(!state_.showUnnamed); });
    // Absolute left: the button lays its own contents right to left, to put the chevron after the text.
    section->addWidget(unnamedToggle_, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    namelessGrid_ = makeGrid(SubjectCard::Kind::person, CardGrid::peopleColumns, QStringLiteral("nameless"),
                             ui::localized("Not named yet"), namelessSection_);
    section->addWidget(namelessGrid_);
    column->addWidget(namelessSection_);
    column->addStretch(1);

    unnamedAnimation_ = new QPropertyAnimation(namelessGrid_, "maximumHeight", this);
    unnamedAnimation_->setDuration(animationTime);
    unnamedAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(unnamedAnimation_, &QPropertyAnimation::finished, this, [this] {
        // Open, the grid grows with its cards again; closed, it goes.
        if (state_.showUnnamed)
            namelessGrid_->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            namelessGrid_->hide();
    });
    peoplePage_ = scroll;
    return scroll;
}

CardGrid* PeopleView::makeGrid(SubjectCard::Kind kind, CardGrid::Columns columns, const QString& objectName,
                               const QString& accessibleName, QWidget* parent)
{
    auto* grid = new CardGrid(kind, columns, accent_, parent);
    grid->setObjectName(objectName);
    grid->setAccessibleName(accessibleName);
    connect(grid, &CardGrid::cardPressed, this, [this, grid](int row) { cardPressed(*grid, row); });
    return grid;
}

QWidget* PeopleView::makeAlbumsPage()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollingColumn(pages_, column, 16);
    scroll->setObjectName(QStringLiteral("albumsPage"));
    QWidget* content = scroll->widget();
    albumMessage_ = peopleLabel(QString(), PlatformText::body(), StudioPalette::secondaryInk, content);
    albumMessage_->setObjectName(QStringLiteral("listMessage"));
    column->addWidget(albumMessage_);
    albumGrid_ = makeGrid(SubjectCard::Kind::cover, CardGrid::albumColumns, QStringLiteral("albums"),
                          ui::localized("Albums"), content);
    column->addWidget(albumGrid_);
    column->addStretch(1);
    albumsPage_ = scroll;
    return scroll;
}

QWidget* PeopleView::makeEventsPage()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollingColumn(pages_, column, 16);
    scroll->setObjectName(QStringLiteral("eventsPage"));
    QWidget* content = scroll->widget();
    eventMessage_ = peopleLabel(ui::localized("No trip or featured day with at least 30 photos yet. Type what you "
                                             "remember above instead."),
                               PlatformText::body(), StudioPalette::secondaryInk, content);
    eventMessage_->setObjectName(QStringLiteral("listMessage"));
    column->addWidget(eventMessage_);
    tripsTitle_ = sectionTitle(ui::localized("Trips"), content);
    column->addWidget(tripsTitle_);
    tripGrid_ = makeGrid(SubjectCard::Kind::cover, CardGrid::albumColumns, QStringLiteral("trips"),
                         ui::localized("Trips"), content);
    column->addWidget(tripGrid_);
    // The days' title, with 10 more points above it when trips come first.
    daysHeader_ = new QWidget(content);
    auto* daysHeader = new QVBoxLayout(daysHeader_);
    daysHeader->setContentsMargins(0, 0, 0, 0);
    daysTitle_ = sectionTitle(ui::localized("Days"), daysHeader_);
    daysHeader->addWidget(daysTitle_);
    column->addWidget(daysHeader_);
    dayGrid_ = makeGrid(SubjectCard::Kind::cover, CardGrid::albumColumns, QStringLiteral("days"),
                        ui::localized("Days"), content);
    column->addWidget(dayGrid_);
    column->addStretch(1);
    eventsPage_ = scroll;
    return scroll;
}

QWidget* PeopleView::makeBottomBar()
{
    bottomBar_ = new QWidget(this);
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    auto* row = new QHBoxLayout(bottomBar_);
    row->setContentsMargins(sideMargin, 16, sideMargin, 16);
    row->setSpacing(14);

    barMessage_ = plainLabel(QString(), semibold(PlatformText::callout()), bottomBar_);
    barMessage_->setObjectName(QStringLiteral("barMessage"));
    barMessage_->setMaximumWidth(460);
    // The message and the together box take the room they need, up to their widest.
    row->addWidget(barMessage_, 1, Qt::AlignVCenter);

    togetherBox_ = new QWidget(bottomBar_);
    togetherBox_->setObjectName(QStringLiteral("togetherBox"));
    togetherBox_->setMaximumWidth(460);
    togetherBox_->setAccessibleName(ui::localized("Only photos with everyone together"));
    {
        auto* box = new QVBoxLayout(togetherBox_);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        togetherCheck_ = new StudioCheckbox(ui::localized("Only photos with everyone together"), togetherBox_);
        togetherCheck_->setObjectName(QStringLiteral("togetherOnly"));
        connect(togetherCheck_, &QAbstractButton::toggled, this, &PeopleView::setTogetherOnly);
        box->addWidget(togetherCheck_);
        countsSpinner_ = new BusySpinner(togetherBox_);
        keepTextColour(*countsSpinner_, StudioPalette::headlineInk);
        box->addWidget(countsSpinner_);
        countLine_ = peopleLabel(QString(), PlatformText::callout(), StudioPalette::secondaryInk, togetherBox_);
        countLine_->setObjectName(QStringLiteral("countLine"));
        box->addWidget(countLine_);
        togetherHint_ = peopleLabel(ui::localized("Each of them gets about an equal share of the poster; photos with "
                                                 "several of them come first."),
                                   PlatformText::callout(), StudioPalette::secondaryInk, togetherBox_);
        togetherHint_->setObjectName(QStringLiteral("togetherHint"));
        box->addWidget(togetherHint_);
        togetherMessage_ = plainLabel(QString(), PlatformText::callout(), togetherBox_);
        togetherMessage_->setObjectName(QStringLiteral("togetherMessage"));
        box->addWidget(togetherMessage_);
        sizeNote_ = peopleLabel(QString(), PlatformText::callout(), StudioPalette::secondaryInk, togetherBox_);
        sizeNote_->setObjectName(QStringLiteral("sizeNote"));
        box->addWidget(sizeNote_);
    }
    row->addWidget(togetherBox_, 1, Qt::AlignVCenter);
    row->addStretch(1);

    status_ = plainLabel(QString(), PlatformText::body(), bottomBar_);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(status_, 0, Qt::AlignVCenter);
    statusSpinner_ = new BusySpinner(bottomBar_);
    keepTextColour(*statusSpinner_, StudioPalette::headlineInk);
    row->addWidget(statusSpinner_, 0, Qt::AlignVCenter);

    nameField_ = new QLineEdit(bottomBar_);
    nameField_->setObjectName(QStringLiteral("posterName"));
    nameField_->setPlaceholderText(ui::localized("Name on the poster"));
    nameField_->setFixedWidth(200);
    connect(nameField_, &QLineEdit::textEdited, this, &PeopleView::setPosterName);
    row->addWidget(nameField_, 0, Qt::AlignVCenter);

    next_ = new StudioFilledButton(ui::localized("Next: the occasion"), bottomBar_);
    next_->setObjectName(QStringLiteral("next"));
    next_->setIcon(SystemImage::icon("arrow.right"));
    next_->setIconAfterText(true);
    next_->setAutoDefault(false);
    next_->setMinimumHeight(32);
    next_->setMinimumWidth(next_->sizeHint().width() + 24);
    connect(next_, &QAbstractButton::clicked, this, &PeopleView::next);
    row->addWidget(next_, 0, Qt::AlignVCenter);
    return bottomBar_;
}

QWidget* PeopleView::makeSearchResults(const Search& search)
{
    auto* panel = new QWidget(searchPage_);
    panel->setObjectName(QStringLiteral("searchResults"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(sideMargin, 26, sideMargin, 26);
    column->setSpacing(16);
    const PhotosSearchIndex::Result& result = search.result;
    auto* headline = plainLabel(searchHeadline(search), PlatformText::body(), panel);
    headline->setObjectName(QStringLiteral("headline"));
    column->addWidget(headline);
    if (!result.unmatched.empty()) {
        QStringList words;
        for (const std::string& word : result.unmatched)
            words << QStringLiteral("\u201C") + QString::fromStdString(word) + QStringLiteral("\u201D");
        auto* skipped = peopleLabel(ui::localized("Photos knows nothing called %@; those words were skipped.",
                                                 {words.join(QStringLiteral(", "))}),
                                   PlatformText::callout(), StudioPalette::secondaryInk, panel);
        skipped->setObjectName(QStringLiteral("skipped"));
        column->addWidget(skipped);
    }
    if (result.count >= 1 && result.count < minimumPhotos) {
        auto* few = peopleLabel(ui::localized("A mosaic needs at least 20 photos. Try fewer words, or a wider one."),
                               PlatformText::callout(), StudioPalette::secondaryInk, panel);
        few->setObjectName(QStringLiteral("tooFew"));
        column->addWidget(few);
    }
    auto* grid = new PreviewGrid(search.previews, panel);
    grid->setObjectName(QStringLiteral("previews"));
    column->addWidget(grid);
    const auto shown = static_cast<std::int64_t>(search.previews.size());
    if (shown < result.count) {
        auto* note = peopleLabel(ui::localizedCount("The first %lld of %lld; the mosaic takes the best of them all.", shown,
                                              {QString::number(shown), QString::number(result.count)}),
                                PlatformText::caption(), StudioPalette::secondaryInk, panel);
        note->setObjectName(QStringLiteral("previewNote"));
        column->addWidget(note);
    }
    column->addStretch(1);
    return panel;
}

// ---- What the user does ----

void PeopleView::setMode(Mode mode)
{
    if (mode == state_.mode) {
        // The chip of the current mode changes nothing; it stays marked.
        refreshHeader();
        return;
    }
    state_.mode = mode;
    state_.search.clear();
    {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
    }
    setPosterNameQuietly(defaultPosterName());
    if (mode == Mode::album && model_->albums().isLoading())
        model_->loadAlbums(false);
    if (mode == Mode::event && model_->events().isLoading())
        model_->loadEvents(false);
    restartSearch();
    refresh();
}

void PeopleView::setSearch(const QString& text)
{
    if (text == state_.search)
        return;
    state_.search = text;
    if (searchField_->text() != text) {
        const QSignalBlocker quiet(searchField_);
        searchField_->setText(text);
    }
    restartSearch();
    refresh();
}

void PeopleView::togglePerson(const Person& person)
{
    auto& chosen = state_.chosenPeople;
    if (const auto found = std::find(chosen.begin(), chosen.end(), person); found != chosen.end())
        chosen.erase(found);
    else
        chosen.push_back(person);
    model_->count(chosen);
    setExplaining(false);
    setPosterNameQuietly(defaultPosterName());
    refresh();
}

void PeopleView::chooseAlbum(const Album& album)
{
    state_.album = album;
    setPosterNameQuietly(defaultPosterName());
    refresh();
}

void PeopleView::chooseEvent(const Event& event)
{
    state_.event = event;
    setPosterNameQuietly(defaultPosterName());
    refresh();
}

void PeopleView::retry(void (PeopleModel::*loader)(bool))
{
    (model_->*loader)(false);
}

void PeopleView::retrySearch() { model_->search(state_.search); }

void PeopleView::setTogetherOnly(bool together)
{
    if (together == state_.togetherOnly)
        return;
    state_.togetherOnly = together;
    setExplaining(false);
    refreshBar();
}

void PeopleView::setPosterName(const QString& name)
{
    setPosterNameQuietly(name);
    refreshBar();
}

void PeopleView::setPosterNameQuietly(const QString& name)
{
    state_.posterName = name;
    if (nameField_->text() != name)
        nameField_->setText(name);
}

void PeopleView::setShowUnnamed(bool show)
{
    if (show == state_.showUnnamed)
        return;
    state_.showUnnamed = show;
    unnamedAnimation_->stop();
    const int full = namelessGrid_->heightForWidth(namelessGrid_->width() > 0 ? namelessGrid_->width()
                                                                              : namelessSection_->width());
    if (show) {
        namelessGrid_->setMaximumHeight(0);
        namelessGrid_->show();
        unnamedAnimation_->setStartValue(0);
        unnamedAnimation_->setEndValue(std::max(full, 1));
    } else {
        unnamedAnimation_->setStartValue(std::max(namelessGrid_->height(), 1));
        unnamedAnimation_->setEndValue(0);
    }
    unnamedAnimation_->start();
    refreshContent();
}

void PeopleView::next()
{
    if (auto subject = chosenSubject()) {
        emit subjectChosen(*subject);
        return;
    }
    if (state_.mode == Mode::people && !state_.chosenPeople.empty())
        setExplaining(true);
}

void PeopleView::setExplaining(bool explaining)
{
    const bool was = state_.explaining;
    state_.explaining = explaining;
    if (explaining && !was) {
        emphasisAnimation_->stop();
        emphasisAnimation_->setStartValue(0.0);
        emphasisAnimation_->setEndValue(1.0);
        emphasisAnimation_->start();
    } else if (!explaining) {
        emphasisAnimation_->stop();
        emphasis_ = 0;
    }
    refreshBar();
}

void PeopleView::setEmphasis(double emphasis)
{
    emphasis_ = emphasis;
    refreshBar();
}

void PeopleView::cardPressed(CardGrid& grid, int row)
{
    if (&grid == namedGrid_ || &grid == namelessGrid_) {
        const std::vector<Person>* people = model_->state().value();
        if (people == nullptr)
            return;
        const ShownPeople shown = shownPeople(*people, state_.search);
        const std::vector<Person>& listed = &grid == namedGrid_ ? shown.named : shown.nameless;
        if (row >= 0 && row < static_cast<int>(listed.size()))
            togglePerson(listed[static_cast<std::size_t>(row)]);
    } else if (&grid == albumGrid_) {
        const std::vector<Album>* albums = model_->albums().value();
        if (albums == nullptr)
            return;
        const std::vector<Album> shown = shownAlbums(*albums, state_.search);
        if (row >= 0 && row < static_cast<int>(shown.size()))
            chooseAlbum(shown[static_cast<std::size_t>(row)]);
    } else {
        const std::vector<Event>* events = model_->events().value();
        if (events == nullptr)
            return;
        const std::string scope = &grid == tripGrid_ ? "trip" : "day";
        int index = 0;
        for (const Event& event : *events) {
            if (event.scope != scope)
                continue;
            if (index++ == row) {
                chooseEvent(event);
                return;
            }
        }
    }
}

// ---- The rules that start the model's work ----

void PeopleView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (model_->state().isLoading())
        model_->loadPeople(false);
    if (state_.mode == Mode::event && model_->events().isLoading())
        model_->loadEvents(false);
    restartSearch();
}

void PeopleView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        searchTimer_.stop();
}

void PeopleView::restartSearch()
{
    searchTimer_.stop();
    // The search belongs to the screen while it is shown, and to event mode.
    if (!isVisible() || state_.mode != Mode::event)
        return;
    if (PeopleModel::trimmed(state_.search).isEmpty()) {
        model_->search(QString());
        return;
    }
    searchTimer_.start();
}

void PeopleView::searchAfterPause()
{
    const QString query = PeopleModel::trimmed(state_.search);
    if (state_.mode == Mode::event && !query.isEmpty())
        model_->search(query);
}

void PeopleView::searchChanged()
{
    const auto before = searchTitle();
    state_.found = model_->search();
    if (searchResults_ != nullptr) {
        searchResults_->hide();
        searchResults_->deleteLater();
        searchResults_ = nullptr;
    }
    if (const Search* search = state_.found ? state_.found->value() : nullptr) {
        searchResults_ = makeSearchResults(*search);
        searchPage_->widget()->layout()->addWidget(searchResults_);
    }
    if (searchTitle() != before && state_.mode == Mode::event)
        setPosterNameQuietly(defaultPosterName());
    refresh();
}

void PeopleView::countsChanged()
{
    state_.counts = model_->counts();
    refreshBar();
}

void PeopleView::keyPressEvent(QKeyEvent* event)
{
    // "Next: the occasion" is the screen's default action.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (next_->isEnabled())
            next_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PeopleView::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the search field does nothing: the words are searched once typing pauses.
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- What is shown ----

void PeopleView::refresh()
{
    refreshHeader();
    refreshContent();
    refreshBar();
}

void PeopleView::refreshHeader()
{
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const bool chosen = allModes[i] == state_.mode;
        ChoiceStyle::apply(*chips_[i], chosen);
        chips_[i]->setChecked(chosen);
    }
    switch (state_.mode) {
    case Mode::people:
        explanation_->setText(ui::localized("The people Photos recognises in your library, most photographed first. "
                                            "Choose one or more."));
        searchField_->setPlaceholderText(ui::localized("Search names"));
        searchField_->setMaximumWidth(320);
        break;
    case Mode::album:
        explanation_->setText(ui::localized("A trip, a year, a wedding: your Photos albums with at least 30 photos, "
                                            "largest first."));
        searchField_->setPlaceholderText(ui::localized("Search albums"));
        searchField_->setMaximumWidth(320);
        break;
    case Mode::event:
        explanation_->setText(ui::localized("The trips and days Photos grouped on its own, largest first. Or type what "
                                            "you remember, and the photos Photos knows for it appear."));
        searchField_->setPlaceholderText(ui::localized("Type what you remember: a place, a concert, a year, “beach”…"));
        searchField_->setMaximumWidth(480);
        break;
    }
    searchField_->setMinimumWidth(searchField_->maximumWidth());
}

void PeopleView::showPanel(const QString& title, const QString& detail)
{
    loadingTitle_->setText(title);
    loadingDetail_->setText(detail);
    pages_->setCurrentWidget(loadingPanel_);
}

void PeopleView::showFailure(const QString& title, const QString& failure, std::function<void()> retry)
{
    failureTitle_->setText(title);
    // The same failure keeps its view, and with it an open disclosure.
    if (failure != failureRaw_) {
        failureRaw_ = failure;
        auto* text = new ErrorTextView(failure, failureText_->parentWidget());
        failureColumn_->replaceWidget(failureText_, text);
        failureText_->hide();
        failureText_->deleteLater();
        failureText_ = text;
    }
    failureRetry_ = std::move(retry);
    pages_->setCurrentWidget(failurePanel_);
}

void PeopleView::refreshContent()
{
    switch (state_.mode) {
    case Mode::people: {
        const PeopleModel::PeopleState& people = model_->state();
        if (people.isLoading()) {
            showPanel(ui::localized("Finding the people in your photos…"),
                      ui::localized("The first time can take a minute while face thumbnails are made."));
        } else if (const QString* failure = people.failure()) {
            showFailure(ui::localized("Your People album could not be read."), *failure,
                        [this] { retry(&PeopleModel::loadPeople); });
        } else {
            refreshPeople(*people.value());
            pages_->setCurrentWidget(peoplePage_);
        }
        break;
    }
    case Mode::album: {
        const PeopleModel::AlbumsState& albums = model_->albums();
        if (albums.isLoading()) {
            showPanel(ui::localized("Reading your albums…"),
                      ui::localized("Only albums on this computer with at least 30 photos are shown."));
        } else if (const QString* failure = albums.failure()) {
            showFailure(ui::localized("Your albums could not be read."), *failure,
                        [this] { retry(&PeopleModel::loadAlbums); });
        } else {
            refreshAlbums(*albums.value());
            pages_->setCurrentWidget(albumsPage_);
        }
        break;
    }
    case Mode::event: {
        if (PeopleModel::trimmed(state_.search).isEmpty()) {
            const PeopleModel::EventsState& events = model_->events();
            if (events.isLoading()) {
                showPanel(ui::localized("Reading the trips and days in your library…"),
                          ui::localized("Trips with at least 30 photos, and the days Photos features."));
            } else if (const QString* failure = events.failure()) {
                showFailure(ui::localized("Your trips and days could not be read."), *failure,
                            [this] { retry(&PeopleModel::loadEvents); });
            } else {
                refreshEvents(*events.value());
                pages_->setCurrentWidget(eventsPage_);
            }
        } else if (state_.found && state_.found->value() != nullptr && searchResults_ != nullptr) {
            pages_->setCurrentWidget(searchPage_);
        } else if (const QString* failure = state_.found ? state_.found->failure() : nullptr) {
            showFailure(ui::localized("The search could not run."), *failure, [this] { retrySearch(); });
        } else {
            showPanel(ui::localized("Looking through what Photos knows…"), QStringLiteral(" "));
        }
        break;
    }
    }
}

void PeopleView::refreshPeople(const std::vector<Person>& people)
{
    const ShownPeople shown = shownPeople(people, state_.search);
    const bool typed = !PeopleModel::trimmed(state_.search).isEmpty();
    noOneLabel_->setVisible(typed && shown.named.empty());
    if (noOneLabel_->isVisibleTo(peoplePage_))
        noOneLabel_->setText(ui::localized("No one named “%@” in your People album.", {state_.search}));

    const auto show = [this](CardGrid& grid, const std::vector<Person>& listed) {
        std::vector<SubjectCard> cards;
        std::vector<int> chosen;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            cards.push_back(personCard(listed[i]));
            if (std::find(state_.chosenPeople.begin(), state_.chosenPeople.end(), listed[i]) != state_.chosenPeople.end())
                chosen.push_back(static_cast<int>(i));
        }
        grid.cards().setCards(std::move(cards));
        grid.setChosenRows(chosen);
    };
    show(*namedGrid_, shown.named);
    show(*namelessGrid_, shown.nameless);

    namelessSection_->setVisible(!shown.nameless.empty());
    unnamedToggle_->setText(state_.showUnnamed
                                ? ui::localized("Hide faces not named yet")
                                : ui::localizedCount("Show %lld faces not named yet in Photos", static_cast<double>(shown.nameless.size()),
                                                {QString::number(static_cast<std::int64_t>(shown.nameless.size()))}));
    unnamedToggle_->setIcon(SystemImage::icon(state_.showUnnamed ? "chevron.down" : "chevron.right",
                                              StudioPalette::secondaryInk));
    // Closing, the grid stays until its animation has folded it.
    if (state_.showUnnamed)
        namelessGrid_->show();
    else if (unnamedAnimation_->state() != QAbstractAnimation::Running)
        namelessGrid_->hide();
}

void PeopleView::refreshAlbums(const std::vector<Album>& albums)
{
    const std::vector<Album> shown = shownAlbums(albums, state_.search);
    if (albums.empty()) {
        albumMessage_->setText(ui::localized("No album with at least 30 photos yet. Make one in Photos (File › New "
                                             "Album), then come back."));
    } else if (shown.empty()) {
        albumMessage_->setText(ui::localized("No album called “%@”.", {state_.search}));
    }
    albumMessage_->setVisible(shown.empty());
    std::vector<SubjectCard> cards;
    std::vector<int> chosen;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        cards.push_back(albumCard(shown[i]));
        if (state_.album == shown[i])
            chosen.push_back(static_cast<int>(i));
    }
    albumGrid_->cards().setCards(std::move(cards));
    albumGrid_->setChosenRows(chosen);
}

void PeopleView::refreshEvents(const std::vector<Event>& events)
{
    const auto fill = [this](CardGrid& grid, const std::vector<Event>& events, const char* scope) {
        std::vector<SubjectCard> cards;
        std::vector<int> chosen;
        for (const Event& event : events) {
            if (event.scope != scope)
                continue;
            if (state_.event == event)
                chosen.push_back(static_cast<int>(cards.size()));
            cards.push_back(eventCard(event));
        }
        grid.cards().setCards(std::move(cards));
        grid.setChosenRows(chosen);
        return !grid.cards().cards().empty();
    };
    const bool trips = fill(*tripGrid_, events, "trip");
    const bool days = fill(*dayGrid_, events, "day");
    eventMessage_->setVisible(events.empty());
    tripsTitle_->setVisible(trips);
    tripGrid_->setVisible(trips);
    daysHeader_->layout()->setContentsMargins(0, trips ? 10 : 0, 0, 0);
    daysHeader_->setVisible(days);
    dayGrid_->setVisible(days);
}

void PeopleView::refreshBar()
{
    const bool several = state_.mode == Mode::people && state_.chosenPeople.size() >= 2;
    togetherBox_->setVisible(several);
    if (several)
        refreshTogetherBox();
    const auto shortfall = shortfallMessage();
    const bool explained = state_.mode == Mode::people && !several && state_.explaining && shortfall;
    barMessage_->setVisible(explained);
    if (explained) {
        barMessage_->setText(*shortfall);
        applyTextColour(*barMessage_, towardsAccent(accent_, emphasis_));
    }

    const StatusLine status = statusLine();
    status_->setVisible(status.look == StatusLine::Look::plain || status.look == StatusLine::Look::prominent);
    statusSpinner_->setVisible(status.look == StatusLine::Look::progress);
    const bool prominent = status.look == StatusLine::Look::prominent;
    status_->setFont(semibold(PlatformText::body(), prominent));
    applyTextColour(*status_, towardsAccent(accent_, prominent ? emphasis_ : 0.0));
    // A text that ends in a title or a place keeps to one line, cut at its end.
    // Others wrap only when they are wider than that.
    constexpr int statusWidth = 360;
    status_->setWordWrap(!status.singleLine);
    status_->setMaximumWidth(status.singleLine ? statusWidth : QWIDGETSIZE_MAX);
    status_->setMinimumWidth(std::min(status_->fontMetrics().horizontalAdvance(status.text) + 2, statusWidth));
    status_->setText(status.singleLine ? status_->fontMetrics().elidedText(status.text, Qt::ElideRight, statusWidth)
                                       : status.text);
    status_->setToolTip(status.singleLine && status_->text() != status.text ? status.text : QString());
    status_->setAccessibleName(status.text);

    nameField_->setVisible(showsNameField());
    if (nameField_->text() != state_.posterName)
        nameField_->setText(state_.posterName);
    next_->setEnabled(nextEnabled(state_));
}

void PeopleView::refreshTogetherBox()
{
    {
        const QSignalBlocker quiet(togetherCheck_);
        togetherCheck_->setChecked(state_.togetherOnly);
    }
    const auto counts = chosenCounts();
    countsSpinner_->setVisible(!counts);
    countLine_->setVisible(counts.has_value());
    togetherHint_->setVisible(counts && !state_.togetherOnly);
    const auto shortfall = counts ? shortfallMessage() : std::nullopt;
    togetherMessage_->setVisible(shortfall.has_value());
    const auto note = counts && !shortfall ? sizeNote(state_, posterTiles()) : std::nullopt;
    sizeNote_->setVisible(note.has_value());
    if (!counts)
        return;
    const auto people = static_cast<std::int64_t>(state_.chosenPeople.size());
    const QString n = QLocale().toString(people);
    if (state_.togetherOnly && people == 2)
        countLine_->setText(ui::localizedCount("%lld photos with both of them", counts->together, {QString::number(counts->together)}));
    else if (state_.togetherOnly)
        countLine_->setText(ui::localizedCount("%lld photos with all %@ together", counts->together, {QString::number(counts->together), n}));
    else
        countLine_->setText(ui::localizedCount("%lld photos of these %@ people", counts->any, {QString::number(counts->any), n}));
    if (shortfall) {
        togetherMessage_->setText(*shortfall);
        togetherMessage_->setFont(semibold(PlatformText::callout(), state_.explaining));
        applyTextColour(*togetherMessage_, towardsAccent(accent_, state_.explaining ? emphasis_ : 0.0));
    }
    if (note)
        sizeNote_->setText(*note);
}

// ---- For the tests and the maker window ----

PeopleView::Content PeopleView::content() const
{
    QWidget* shown = pages_->currentWidget();
    if (shown == loadingPanel_)
        return Content::loading;
    if (shown == failurePanel_)
        return Content::failure;
    if (shown == peoplePage_)
        return Content::people;
    if (shown == albumsPage_)
        return Content::albums;
    if (shown == eventsPage_)
        return Content::events;
    return Content::search;
}

QWidget* PeopleView::contentWidget() const { return pages_->currentWidget(); }

QString PeopleView::panelTitle() const
{
    if (content() == Content::loading)
        return loadingTitle_->text();
    if (content() == Content::failure)
        return failureTitle_->text();
    return {};
}

QString PeopleView::panelDetail() const
{
    if (content() == Content::loading)
        return loadingDetail_->text();
    if (content() == Content::failure)
        return failureRaw_;
    return {};
}

QAbstractButton* PeopleView::modeChip(Mode mode) const
{
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        if (allModes[i] == mode)
            return chips_[i];
    }
    return nullptr;
}

QString PeopleView::listMessage() const
{
    switch (content()) {
    case Content::people: return noOneLabel_->isVisibleTo(peoplePage_) ? noOneLabel_->text() : QString();
    case Content::albums: return albumMessage_->isVisibleTo(albumsPage_) ? albumMessage_->text() : QString();
    case Content::events: return eventMessage_->isVisibleTo(eventsPage_) ? eventMessage_->text() : QString();
    default: return {};
    }
}

QStringList PeopleView::eventSections() const
{
    QStringList sections;
    if (tripsTitle_->isVisibleTo(eventsPage_))
        sections << tripsTitle_->plainText();
    if (daysHeader_->isVisibleTo(eventsPage_))
        sections << daysTitle_->plainText();
    return sections;
}

QWidget* PeopleView::togetherBox() const { return togetherBox_->isVisibleTo(bottomBar_) ? togetherBox_ : nullptr; }

QAbstractButton* PeopleView::nextButton() const { return next_; }

QAbstractButton* PeopleView::unnamedToggle() const { return unnamedToggle_; }

}  // namespace rirazovar
