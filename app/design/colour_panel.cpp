// Comes with "Maker pages: the look, the lettering and the caption" (see colour_panel.h).
#include "app/design/colour_panel.h"

#include <QColorDialog>

#include "app/base/localized.h"

namespace rirazovar {

ColourPanel& ColourPanel::shared()
{
    static auto* panel = new ColourPanel;
    return *panel;
}

QColorDialog& ColourPanel::dialog()
{
    if (dialog_ == nullptr) {
        dialog_ = new QColorDialog;
        dialog_->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
        dialog_->setWindowTitle(ui::localized("Colours"));
        dialog_->setModal(false);
        connect(dialog_, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
            if (target_ && changed_)
                changed_(colour);
        });
    }
    return *dialog_;
}

void ColourPanel::setTarget(QObject* target, std::function<void(const QColor&)> changed)
{
    target_ = target;
    changed_ = std::move(changed);
}

void ColourPanel::present()
{
    QColorDialog& panel = dialog();
    panel.show();
    panel.raise();
    panel.activateWindow();
}

}  // namespace rirazovar
