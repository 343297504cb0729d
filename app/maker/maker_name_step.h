#pragma once
// The maker's name page: the name lettered above the photos, typed in one field that has the keyboard
// focus as the page appears. The field shows the chosen subject's name as its placeholder and keeps the
// text exactly as typed; the poster trims it, and falls back to the subject's name.
#include <QLineEdit>
#include <QWidget>

#include "app/maker/maker_model.h"

namespace rirazovar {

class MakerNameStep : public QWidget {
    Q_OBJECT
public:
    // The model outlives the page.
    explicit MakerNameStep(MakerModel& maker, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit& nameField() const { return *field_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    MakerModel& maker_;
    QLineEdit* field_;
};

}  // namespace rirazovar
