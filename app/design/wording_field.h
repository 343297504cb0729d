#pragma once
// One line of the poster's wording in the studio sidebar ("display_name", "caption", "footer"). The
// text goes to the session as "settings" {key: text} when the user presses Return or leaves the field,
// trimmed of spaces and tabs, and only when it differs from what the poster says. A commit while the
// session is busy is owed and sent once it is free: also while the field is hidden with its tab, and
// also after the field is gone, as long as the session is open. While the user is not editing, the
// field follows the poster's wording.
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include "app/studio/studio_views.h"

namespace rirazovar {

class StudioSession;

class WordingField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString current READ current WRITE setCurrent)
public:
    WordingField(StudioSession& session, const StudioViews::WordingField& field, QWidget* parent = nullptr);
    ~WordingField() override;

    // The text without the spaces (Unicode space separators) and tabs at its ends; line breaks stay.
    [[nodiscard]] static QString trimmed(const QString& text);

    [[nodiscard]] const QString& key() const { return key_; }
    [[nodiscard]] const QString& current() const { return current_; }
    // What the poster says now; shown unless the user is editing or a commit is owed.
    void setCurrent(const QString& current);
    [[nodiscard]] bool isWaiting() const { return waiting_; }

    // Sends the text when it differs from the poster's, or owes it while the session is busy.
    void commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void jobChanged();

    QPointer<StudioSession> session_;
    QString key_;
    QString current_;
    bool waiting_ = false;
};

}  // namespace rirazovar
