#pragma once
// One line of text shortened in the middle when it is wider than the label (a file or folder name whose
// end matters), selectable, with the whole text as its tooltip and accessible name.
#include <QLabel>
#include <QString>

namespace rirazovar {

class MiddleElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(QString text = {}, QWidget* parent = nullptr);

    [[nodiscard]] const QString& fullText() const { return full_; }
    void setFullText(QString text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace rirazovar
