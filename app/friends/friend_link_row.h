#pragma once
// One upload link in the links card: its QR code, title, address and status, and what can be done with
// it: copy the address (the button reads "Copied" for two seconds), hand it to the mail program, check
// now for what friends sent (one pass over every link) and close it, without asking. A link whose key
// is no key has no address: no QR code, no address line and no "Share…", and copying does nothing.
// "Check now" and "Close link" wait while the model is busy. The row reads the model; it keeps nothing
// of it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/friends/friend_link.h"
#include "app/studio/studio_timers.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class FriendLinksModel;

class FriendLinkRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int qrSide = 88;
    static constexpr double qrCornerRadius = 6;
    static constexpr std::chrono::milliseconds copiedFor{2000};

    // `timers` times the end of "Copied".
    FriendLinkRow(FriendLinksModel& model, FriendLink link, TimerSource timers = singleShotTimers(),
                  QWidget* parent = nullptr);

    [[nodiscard]] const FriendLink& link() const { return link_; }
    // The status line: not listed yet, open with what came, or closed.
    [[nodiscard]] static QString statusText(const FriendLink& link, const FriendLinksModel& model);
    // The expiry in the medium date style of the user's locale and time zone; empty when it does not
    // parse.
    [[nodiscard]] static QString expiryText(const FriendLink& link);

    [[nodiscard]] bool copied() const { return copied_; }
    // Puts exactly the address on the clipboard and reads "Copied" for two seconds.
    void copyAddress();
    // Hands a new message whose body is the address to the mail program.
    void shareAddress();

    // None without an address.
    [[nodiscard]] QWidget* qrCode() const { return qr_; }
    [[nodiscard]] QLabel* address() const { return address_; }
    [[nodiscard]] QLabel& title() const { return *title_; }
    [[nodiscard]] QLabel& status() const { return *status_; }
    [[nodiscard]] QPushButton& copyButton() const { return *copy_; }
    [[nodiscard]] QPushButton* shareButton() const { return share_; }
    [[nodiscard]] QPushButton& checkButton() const { return *check_; }
    [[nodiscard]] QPushButton& closeButton() const { return *close_; }

private:
    void refresh();
    void setCopied(bool copied);

    QPointer<FriendLinksModel> model_;
    FriendLink link_;
    std::optional<QString> shareAddress_;
    TimerSource timers_;
    // Each copy ends "Copied" two seconds later; an earlier end is not cancelled.
    std::vector<std::unique_ptr<PendingCall>> copyEnds_;
    bool copied_ = false;
    QWidget* qr_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* share_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace rirazovar
