#pragma once
// What the "Report a problem" sheet shows and does: the user's description, whether the crash and hang
// records kept on this computer go along, the exact document that would leave it, and the two ways out:
// saved as a file the user chooses, or written to the private temporary folder and handed, as the
// attachment of a new message to the support address, to the user's mail program. The application
// itself sends nothing. Made fresh for each opening of the sheet; lives on the GUI thread.
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/base/mail_handoff.h"
#include "engine/feedback/diagnostics.h"

namespace rirazovar {

class ReportProblemModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool includeCrashes READ includeCrashes WRITE setIncludeCrashes NOTIFY includeCrashesChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(std::optional<QString> saveError READ saveError NOTIFY saveErrorChanged)
    Q_PROPERTY(bool handingOver READ handingOver NOTIFY handingOverChanged)

public:
    // Where the report comes from and where it may go.
    struct Setup {
        Diagnostics diagnostics;
        ReportFacts facts;
        std::optional<QString> supportEmail;  // none: no mail
        MailDelivery mail;
        // The folder the mailed report is written to.
        std::function<std::filesystem::path()> temporaryFolder;

        // The application's: its diagnostics folder, the running system's facts with this build's, the
        // build's support address, xdg-email and the private temporary folder.
        [[nodiscard]] static Setup application();
    };

    // The name of the saved file proposed, and of the mailed attachment.
    static constexpr const char* reportFileName = "Rirazovar report.json";

    explicit ReportProblemModel(Setup setup, QObject* parent = nullptr);

    // --- Published ---

    // What the user typed, exactly (never trimmed).
    [[nodiscard]] const QString& description() const { return description_; }
    void setDescription(const QString& description);
    // Whether the records go into the report; on at first, also while there are none.
    [[nodiscard]] bool includeCrashes() const { return includeCrashes_; }
    void setIncludeCrashes(bool include);
    // Whether the report's preview is open.
    [[nodiscard]] bool showing() const { return showing_; }
    void setShowing(bool showing);
    // Why the last save failed; none before and after a save that worked.
    [[nodiscard]] const std::optional<QString>& saveError() const { return saveError_; }
    // While the mail program is being asked to take the report.
    [[nodiscard]] bool handingOver() const { return handingOver_; }

    // --- Read anew at each call: the folder may change under the sheet ---

    [[nodiscard]] std::int64_t savedCount() const;
    // "Include crash reports from this computer (2)".
    [[nodiscard]] QString includeLabel() const;
    // The records can go along only when there are some.
    [[nodiscard]] bool canInclude() const { return savedCount() > 0; }
    // The report as it would leave now, and as the preview shows it.
    [[nodiscard]] std::vector<std::uint8_t> report() const;
    [[nodiscard]] QString preview() const;

    [[nodiscard]] const std::filesystem::path& folder() const { return setup_.diagnostics.folder(); }
    [[nodiscard]] const std::optional<QString>& supportEmail() const { return setup_.supportEmail; }
    // A support address, a description that says something, and no mail being handed over.
    [[nodiscard]] bool canEmail() const;

    // --- Operations ---

    // Writes the report to the location, replacing a file there; true when written (the sheet closes).
    // A failure keeps the sheet open, with saveError saying why.
    bool save(const std::filesystem::path& location);
    // Writes the report as reportFileName into the temporary folder (replacing an earlier one) and hands
    // the mail program a message to the support address with the subject, the description as its text
    // and the report attached; mailHandedOver follows once it has taken it (the sheet closes). Nothing
    // happens, silently, without an address or while a mail is being handed over; nothing more when the
    // file cannot be written or the mail program cannot be started or fails. True when the hand-off began.
    bool sendEmail();

    // Tells the views that the records may have changed (their count, the preview).
    void refresh() { emit diagnosticsChanged(); }

signals:
    void descriptionChanged();
    void includeCrashesChanged();
    void showingChanged();
    void saveErrorChanged();
    void handingOverChanged();
    void diagnosticsChanged();
    void mailHandedOver();

private:
    void setSaveError(std::optional<QString> error);
    void setHandingOver(bool handingOver);

    Setup setup_;
    QString description_;
    bool includeCrashes_ = true;
    bool showing_ = false;
    std::optional<QString> saveError_;
    bool handingOver_ = false;
};

}  // namespace rirazovar
