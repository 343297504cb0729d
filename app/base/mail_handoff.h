#pragma once
// A new message handed to the user's mail program, which the user completes and sends there: the
// application never sends mail itself. The desktop's hand-off is xdg-email, started on its own with an
// argument list, never through a shell, so that no text of the message can become a command.
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace rirazovar {

struct MailDraft {
    QStringList to;
    QString subject;
    QString body;
    std::vector<std::filesystem::path> attachments;

    friend bool operator==(const MailDraft&, const MailDraft&) = default;
};

// Hands a draft to the mail program; true when the hand-off started.
using MailHandOff = std::function<bool(const MailDraft& draft)>;

// xdg-email's arguments for the draft: "--utf8", then "--to" and each address, "--subject", "--body"
// and "--attach" and each file, leaving out what is empty. Every text follows its option as a value of
// its own, so none is read as an option.
[[nodiscard]] QStringList xdgEmailArguments(const MailDraft& draft);
// Starts xdg-email with those arguments, detached.
[[nodiscard]] MailHandOff xdgEmailHandOff();
// The hand-off the application uses: xdg-email unless replaced (tests record instead).
[[nodiscard]] MailHandOff& mailHandOff();

// Hands a draft to the mail program and answers later, once, on the GUI thread, whether it took it.
using MailAnswer = std::function<void(bool handedOver)>;
using MailDelivery = std::function<void(const MailDraft& draft, MailAnswer answer)>;
// How long xdg-email may run before it counts as having handed the draft over: with some desktops it
// waits until the mail program it opened is closed again. Its failures come at once.
inline constexpr std::chrono::milliseconds xdgEmailPatience{3000};
// Runs xdg-email with xdgEmailArguments: no when it cannot be started or ends with a failure (no mail
// program, an attachment it cannot read); yes when it ends well or is still running after `patience`.
[[nodiscard]] MailDelivery xdgEmailDelivery(std::chrono::milliseconds patience = xdgEmailPatience);

}  // namespace rirazovar
