#include "app/design/colour_panel.h"

#include "app/base/localized.h"

namespace rirazovar {

ColourPanel& ColourPanel::shared()
{
    // Made once and never deleted: it outlives every window that uses it.
    static ColourPanel* const panel = new ColourPanel;
    return *panel;
}

QColorDialog& ColourPanel::dialog()
{
    if (dialog_ == nullptr) {
        dialog_ = new QColorDialog;
        dialog_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        dialog_->setModal(false);
        dialog_->setWindowTitle(ui::localized("Colours"));
        connect(dialog_, &QColorDialog::currentColorChanged, this, &ColourPanel::report);
    }
    return *dialog_;
}

void ColourPanel::setTarget(QObject* target, std::function<void(const QColor&)> changed)
{
    target_ = target;
    changed_ = std::move(changed);
}

void ColourPanel::setColour(const QColor& colour) { dialog().setCurrentColor(colour); }

void ColourPanel::bringToFront()
{
    QColorDialog& window = dialog();
    window.show();
    window.raise();
    window.activateWindow();
}

void ColourPanel::report(const QColor& colour)
{
    if (target_ != nullptr && changed_)
        changed_(colour);
}

}  // namespace rirazovar
