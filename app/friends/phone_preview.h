#pragma once
// A small drawing of a phone showing what a friend sees after opening an upload link: a page titled for
// the poster, a box to choose photos, a row of picked photos and a send button. Nothing in it can be
// clicked, it reads no project state, and assistive technology skips it: the text beside it says it.
#include <QString>
#include <QWidget>

namespace rirazovar {

class PhonePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 150;
    static constexpr int frameHeight = 250;

    // The title is shown as given (already in the user's language), on one line.
    explicit PhonePreview(QString title, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return title_; }
    void setTitle(QString title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

}  // namespace rirazovar
