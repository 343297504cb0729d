#pragma once
// The card of the project's upload links in the uploads tab: a heading and two lines on what the links
// do, "Share an upload link…" (while the project has fewer than three links; it waits while the model
// is busy, and without the drops service, which a line under the two then names), one FriendLinkRow per
// link, newest first, and the model's last failure in red. The button, or the model's wantsCreate,
// opens the sheet that makes a link (its lifetime chosen there, 14 days at first and then the last
// choice while the card lives); the sheet closes at once and the model makes the link, titled
// "Photos for " and the poster's name.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/look/studio_card.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_timers.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace rirazovar {

class FriendLinkCreateSheet;
class FriendLinkRow;
class FriendLinksModel;
class StudioLabel;
class StudioSession;

class FriendLinksView : public StudioCard {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    // With this many links the share button is not offered: the service keeps no more open.
    static constexpr std::size_t mostLinks = 3;
    static constexpr std::int64_t initialDays = 14;

    // `timers` times the rows' "Copied".
    FriendLinksView(StudioSession& session, FriendLinksModel& model, TimerSource timers = singleShotTimers(),
                    QWidget* parent = nullptr);

    // The card of the session's links, for the uploads tab; none while no links model is registered.
    [[nodiscard]] static QWidget* forSession(StudioSession& session);

    // The sheet that makes a link is open.
    [[nodiscard]] bool creating() const { return sheet_ != nullptr; }
    void setCreating(bool creating);
    // The lifetime the sheet shows and makes links with.
    [[nodiscard]] std::int64_t days() const { return days_; }
    void setDays(std::int64_t days);
    // Closes the sheet and has the model make a link of the chosen lifetime, titled for the poster's
    // name as it is now.
    void makeLink();

    [[nodiscard]] StudioLabel& heading() const { return *heading_; }
    [[nodiscard]] QPushButton& shareButton() const { return *share_; }
    // Why the share button waits, in a build without the drops service.
    [[nodiscard]] QLabel& serviceNote() const { return *serviceNote_; }
    [[nodiscard]] const std::vector<FriendLinkRow*>& rows() const { return rows_; }
    [[nodiscard]] QLabel& errorLine() const { return *error_; }
    // While creating.
    [[nodiscard]] StudioSheet* sheet() const { return sheet_; }
    [[nodiscard]] FriendLinkCreateSheet* sheetContent() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Exactly as tall as the content at the card's width: wrapped lines beside the share button make
    // the box layouts' own guess too tall.
    void fitHeight();
    void followLinks();
    void followState();
    void answerRequest();

    QPointer<StudioSession> session_;
    QPointer<FriendLinksModel> model_;
    TimerSource timers_;
    std::int64_t days_ = initialDays;
    StudioLabel* heading_ = nullptr;
    QPushButton* share_ = nullptr;
    QLabel* serviceNote_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    std::vector<FriendLinkRow*> rows_;
    QLabel* error_ = nullptr;
    QPointer<StudioSheet> sheet_;
};

}  // namespace rirazovar
