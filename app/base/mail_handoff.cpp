#include "app/base/mail_handoff.h"

#include <QProcess>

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

}  // namespace rirazovar
