#include "app/friends/friend_link_create_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/design/collection_controls.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

FriendLinkCreateSheet::FriendLinkCreateSheet(const QString& displayName, std::int64_t days, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("friendLinkCreateSheet"));
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    heading_ = new StudioLabel(
        StyledText{{ui::localized("Share an upload link"), StudioFont::fraunces(22, 600, false), StudioPalette::headlineInk}},
        this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setHeading(true);
    stack->addWidget(heading_);

    explanation_ = plainLabel(ui::localized("Anyone with the link can add photos and videos for %@; nobody can see the "
                                            "project or what others sent. Files are deleted from our servers once "
                                            "they are here, and after 14 days at the latest.",
                                            {displayName}),
                              PlatformText::body(), this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    keepTextColour(*explanation_, StudioPalette::secondaryInk);
    stack->addWidget(explanation_);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(8);
    auto* title = new QLabel(ui::localized("Open for"), this);
    title->setObjectName(QStringLiteral("openFor"));
    picker->addWidget(title);
    lifetime_ = new ScopeSegments(this);
    lifetime_->setObjectName(QStringLiteral("lifetime"));
    lifetime_->setAccessibleName(ui::localized("Open for"));
    std::vector<QString> labels;
    for (const std::int64_t choice : lifetimes)
        labels.push_back(lifetimeLabel(choice));
    lifetime_->setSegments(labels);
    const auto chosen = std::find(lifetimes.begin(), lifetimes.end(), days);
    lifetime_->setChosen(static_cast<int>(chosen != lifetimes.end() ? chosen - lifetimes.begin() : 2));
    picker->addWidget(lifetime_);
    picker->addStretch(1);
    stack->addLayout(picker);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Return makes the link wherever the focus is.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    make_ = new StudioFilledButton(ui::localized("Make the link"), this);
    make_->setObjectName(QStringLiteral("makeLink"));
    // Return presses it; Escape ends the sheet as Cancel does (the sheet's own rejection).
    make_->setDefault(true);
    buttons->addWidget(make_);
    stack->addLayout(buttons);
    stack->addStretch(1);

    connect(lifetime_, &ScopeSegments::segmentChosen, this, [this](int index) {
        lifetime_->setChosen(index);
        emit daysChosen(this->days());
    });
    connect(cancel_, &QPushButton::clicked, this, &FriendLinkCreateSheet::cancelled);
    connect(make_, &QPushButton::clicked, this, &FriendLinkCreateSheet::made);
    make_->setFocus();
}

std::int64_t FriendLinkCreateSheet::days() const
{
    const int chosen = lifetime_->chosen();
    return chosen >= 0 && chosen < static_cast<int>(lifetimes.size()) ? lifetimes[static_cast<std::size_t>(chosen)] : 14;
}

QString FriendLinkCreateSheet::lifetimeLabel(std::int64_t days)
{
    return ui::localizedCount("%lld days", static_cast<double>(days), {QString::number(days)});
}

QSize FriendLinkCreateSheet::sizeHint() const { return {sheetWidth, layout()->totalHeightForWidth(sheetWidth)}; }

}  // namespace rirazovar
