#include "app/shell/sheet_place.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/studio/placeholder.h"

namespace rirazovar {

SheetPlace::SheetPlace(const QString& name, QWidget* parent)
    : QWidget(parent), close_(new QPushButton(ui::localized("Close"), this))
{
    setObjectName(name);
    setAccessibleName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->addWidget(new Placeholder(name, ui::localized("This part of the studio is not available yet."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &SheetPlace::dismissed);
    setMinimumSize(420, 280);
}

}  // namespace rirazovar
