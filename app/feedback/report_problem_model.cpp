#include "app/feedback/report_problem_model.h"

#include <QPointer>
#include <exception>
#include <span>

#include "app/base/app_folders.h"
#include "app/base/failure_text.h"
#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/feedback/build_facts.h"
#include "app/feedback/diagnostics_collector.h"
#include "engine/core/file_replacement.h"
#include "engine/core/private_temporary.h"

namespace rirazovar {

namespace fs = std::filesystem;

ReportProblemModel::Setup ReportProblemModel::Setup::application()
{
    return Setup{Diagnostics(DiagnosticsCollector::Options::application().folder),
                 ReportFacts::current(appName().toStdString(), buildVersion(), buildNumber(),
                                      appLanguageCode().toStdString()),
                 rirazovar::supportEmail(),
                 xdgEmailDelivery(),
                 [] { return privateTemporaryFolder(); }};
}

ReportProblemModel::ReportProblemModel(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {}

void ReportProblemModel::setDescription(const QString& description)
{
    if (description == description_)
        return;
    description_ = description;
    emit descriptionChanged();
}

void ReportProblemModel::setIncludeCrashes(bool include)
{
    if (include == includeCrashes_)
        return;
    includeCrashes_ = include;
    emit includeCrashesChanged();
}

void ReportProblemModel::setShowing(bool showing)
{
    if (showing == showing_)
        return;
    showing_ = showing;
    emit showingChanged();
}

void ReportProblemModel::setSaveError(std::optional<QString> error)
{
    if (error == saveError_)
        return;
    saveError_ = std::move(error);
    emit saveErrorChanged();
}

void ReportProblemModel::setHandingOver(bool handingOver)
{
    if (handingOver == handingOver_)
        return;
    handingOver_ = handingOver;
    emit handingOverChanged();
}

std::int64_t ReportProblemModel::savedCount() const
{
    return static_cast<std::int64_t>(setup_.diagnostics.savedReports().size());
}

QString ReportProblemModel::includeLabel() const
{
    const std::int64_t count = savedCount();
    return ui::localizedCount("Include crash reports from this computer (%lld)", static_cast<double>(count),
                              {QString::number(count)});
}

std::vector<std::uint8_t> ReportProblemModel::report() const
{
    return setup_.diagnostics.reportData(description_.toStdString(), includeCrashes_, setup_.facts);
}

QString ReportProblemModel::preview() const
{
    const auto bytes = report();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool ReportProblemModel::canEmail() const
{
    return setup_.supportEmail && !description_.trimmed().isEmpty() && !handingOver_;
}

bool ReportProblemModel::save(const fs::path& location)
{
    try {
        replaceFile(location, std::span<const std::uint8_t>(report()));
    } catch (...) {
        setSaveError(ui::localized("The report could not be saved: %@",
                                   {failureText(std::current_exception(), ui::localized("Something went wrong."))}));
        return false;
    }
    setSaveError(std::nullopt);
    return true;
}

bool ReportProblemModel::sendEmail()
{
    if (!setup_.supportEmail || !setup_.mail || handingOver_)
        return false;
    fs::path file;
    try {
        file = setup_.temporaryFolder() / reportFileName;
        replaceFile(file, std::span<const std::uint8_t>(report()), Flush::toDisk,
                    fs::perms::owner_read | fs::perms::owner_write);
    } catch (const std::exception&) {
        // The sheet stays open without a word, as it does when no mail program answers.
        return false;
    }
    const MailDraft draft{{*setup_.supportEmail}, ui::localized("Rirazovar problem report"), description_, {file}};
    setHandingOver(true);
    // The answer may come after the sheet has gone.
    setup_.mail(draft, [model = QPointer<ReportProblemModel>(this)](bool handedOver) {
        if (!model)
            return;
        model->setHandingOver(false);
        if (handedOver)
            emit model->mailHandedOver();
    });
    return true;
}

}  // namespace rirazovar
