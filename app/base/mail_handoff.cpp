#include "app/base/mail_handoff.h"

#include <QProcess>
#include <QTimer>
#include <memory>
#include <utility>

namespace rirazovar {

QStringList xdgEmailArguments(const MailDraft& draft)
{
    // The texts are UTF-8 already: xdg-email is not to convert them from the locale's encoding.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& address : draft.to)
        if (!address.isEmpty())
            arguments << QStringLiteral("--to") << address;
    if (!draft.subject.isEmpty())
        arguments << QStringLiteral("--subject") << draft.subject;
    if (!draft.body.isEmpty())
        arguments << QStringLiteral("--body") << draft.body;
    for (const std::filesystem::path& file : draft.attachments)
        arguments << QStringLiteral("--attach") << QString::fromStdString(file.string());
    return arguments;
}

MailHandOff xdgEmailHandOff()
{
    return [](const MailDraft& draft) {
        return QProcess::startDetached(QStringLiteral("xdg-email"), xdgEmailArguments(draft));
    };
}

MailHandOff& mailHandOff()
{
    static MailHandOff handOff = xdgEmailHandOff();
    return handOff;
}

MailDelivery xdgEmailDelivery(std::chrono::milliseconds patience)
{
    return [patience](const MailDraft& draft, MailAnswer answer) {
        // Outlives whoever asked when the mail program keeps it waiting; it goes when it ends.
        auto* process = new QProcess;
        // Answered once: by its end, its failure to start or the patience running out, whichever is first.
        auto pending = std::make_shared<MailAnswer>(std::move(answer));
        const auto tell = [pending](bool handedOver) {
            if (MailAnswer answer = std::exchange(*pending, MailAnswer()))
                answer(handedOver);
        };
        QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                tell(false);
                process->deleteLater();
            }
        });
        QObject::connect(process, &QProcess::finished, process,
                         [process, tell](int code, QProcess::ExitStatus status) {
                             tell(status == QProcess::NormalExit && code == 0);
                             process->deleteLater();
                         });
        QTimer::singleShot(patience, process, [tell] { tell(true); });
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("xdg-email"), xdgEmailArguments(draft));
    };
}

}  // namespace rirazovar
