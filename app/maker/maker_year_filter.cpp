#include "app/maker/maker_year_filter.h"

#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/maker/maker_flow.h"
#include "app/maker/maker_page_parts.h"
#include "engine/photos/year_filter.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// Years and counts are plain decimal numbers, without grouping.
QString number(std::int64_t value) { return QString::number(value); }

}  // namespace

std::optional<std::int64_t> MakerYearFilter::yearOf(const MakerChoices& choices)
{
    if (choices.kind != MakerKind::year)
        return std::nullopt;
    const auto valid = choices.validOccasion();
    return valid ? YearFilter::occasionYear(*valid) : std::nullopt;
}

QString MakerYearFilter::statusText(const MakerModel& maker, std::int64_t year)
{
    if (!maker.choices().onlyThatYear)
        return ui::localized("Photos from every year");
    if (const auto count = maker.yearCount(); count && count->year == year)
        return ui::localizedCount("Only photos from %@ (%lld found)", count->usable, {number(year), number(count->usable)});
    if (maker.countingYear() == year)
        return ui::localized("Only photos from %@ (counting…)", {number(year)});
    return ui::localized("Only photos from %@", {number(year)});
}

QString MakerYearFilter::switchText(const MakerChoices& choices, std::int64_t year)
{
    return choices.onlyThatYear ? ui::localized("Use photos from every year")
                                : ui::localized("Only photos from %@", {number(year)});
}

std::optional<QString> MakerYearFilter::noteText(const MakerModel& maker, std::int64_t year)
{
    const auto count = maker.yearCount();
    if (!maker.choices().onlyThatYear || !count || count->year != year)
        return std::nullopt;
    const std::int64_t usable = count->usable;
    const std::int64_t target = balancedTarget(maker.choices().paper);
    if (usable >= target)
        return std::nullopt;
    if (usable < YearFilter::minimumPhotos) {
        // With a refusal shown, the same words are already on screen.
        if (maker.reason())
            return std::nullopt;
        return QString::fromStdString(MakerModel::yearMessage(year, usable));
    }
    return ui::localizedCount("With %lld photos the mosaic has fewer, larger photos than a full %@ one (%lld). For a "
                         "fuller mosaic, use photos from every year.", usable,
                         {number(usable), QString::fromStdString(Engine::paperLabel(maker.choices().paper)),
                          number(target)});
}

MakerYearFilter::MakerYearFilter(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The status and the link side by side, both in the callout font and top-aligned, so that they share
    // a baseline; the link goes below where the line is too narrow for both.
    auto* row = new MakerFlow(12);
    status_ = MakerPage::secondaryText(QString(), this);
    status_->setWordWrap(false);
    status_->setObjectName(QStringLiteral("yearStatus"));
    switch_ = MakerPage::link(QString(), this);
    switch_->setObjectName(QStringLiteral("yearSwitch"));
    row->addWidget(status_);
    row->addWidget(switch_);
    column->addLayout(row);
    note_ = MakerPage::secondaryText(QString(), PlatformText::caption(), this);
    note_->setObjectName(QStringLiteral("yearNote"));
    column->addWidget(note_);

    connect(switch_, &QAbstractButton::clicked, this, [this] {
        maker_.changeChoices([](MakerChoices& choices) { choices.onlyThatYear = !choices.onlyThatYear; });
    });
    connect(&maker_, &MakerModel::choicesChanged, this, &MakerYearFilter::refresh);
    connect(&maker_, &MakerModel::yearCountChanged, this, &MakerYearFilter::refresh);
    connect(&maker_, &MakerModel::countingYearChanged, this, &MakerYearFilter::refresh);
    connect(&maker_, &MakerModel::reasonChanged, this, &MakerYearFilter::refresh);
    refresh();
}

void MakerYearFilter::refresh()
{
    const auto year = yearOf(maker_.choices());
    setVisible(year.has_value());
    if (!year)
        return;
    status_->setText(statusText(maker_, *year));
    status_->updateGeometry();
    switch_->setText(switchText(maker_.choices(), *year));
    switch_->updateGeometry();
    const auto note = noteText(maker_, *year);
    note_->setText(note.value_or(QString()));
    note_->setVisible(note.has_value());
}

}  // namespace rirazovar
