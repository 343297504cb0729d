#pragma once
// A new message handed to the user's mail program, which the user completes and sends there: the
// application never sends mail itself. The desktop's hand-off is xdg-email, started on its own with an
// argument list, never through a shell, so that no text of the message can become a command.
#include <QString>
#include <QStringList>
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

}  // namespace rirazovar
