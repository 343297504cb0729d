#include "app/design/wording_field.h"

#include <QFocusEvent>

#include "app/look/studio_fonts.h"
#include "app/session/studio_session.h"

namespace rirazovar {

namespace {

void sendWording(StudioSession& session, const QString& key, const QString& text)
{
    session.run(QStringLiteral("settings"), JSON::object({{key.toStdString(), JSON(text.toStdString())}}));
}

}  // namespace

WordingField::WordingField(StudioSession& session, const StudioViews::WordingField& field, QWidget* parent)
    : QLineEdit(parent), session_(&session), key_(field.key), current_(field.current)
{
    setObjectName(QStringLiteral("wording-") + field.key);
    setPlaceholderText(field.prompt);
    setAccessibleName(field.label);
    setText(current_);
    setCursorPosition(0);
    connect(this, &QLineEdit::returnPressed, this, &WordingField::commit);
    connect(&session, &StudioSession::jobChanged, this, &WordingField::jobChanged);
}

WordingField::~WordingField()
{
    // An owed wording outlives the field: it goes once the session is free, as the field would have
    // sent it.
    if (!waiting_ || !session_)
        return;
    auto* owed = new QObject(session_);
    const QPointer<StudioSession> session = session_;
    QObject::connect(session_, &StudioSession::jobChanged, owed,
                     [owed, session, key = key_, text = trimmed(this->text()), current = current_] {
                         if (!session || session->job().busy)
                             return;
                         owed->deleteLater();
                         QObject::disconnect(session, nullptr, owed, nullptr);
                         if (text != current)
                             sendWording(*session, key, text);
                     });
}

QString WordingField::trimmed(const QString& text)
{
    const auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

void WordingField::setCurrent(const QString& current)
{
    if (current == current_)
        return;
    current_ = current;
    if (!hasFocus() && !waiting_) {
        setText(current_);
        setCursorPosition(0);
    }
}

void WordingField::commit()
{
    if (!session_)
        return;
    const QString value = trimmed(text());
    if (value == current_)
        return;
    if (session_->job().busy) {
        waiting_ = true;
        return;
    }
    sendWording(*session_, key_, value);
}

void WordingField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The window going to the back, or a menu opening over it, leaves the field its focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    commit();
}

void WordingField::jobChanged()
{
    if (!session_ || session_->job().busy || !waiting_)
        return;
    waiting_ = false;
    commit();
}

}  // namespace rirazovar
