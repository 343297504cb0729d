#include "app/look/plain_label.h"

#include <QLabel>

namespace rirazovar {

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* wrappingLabel(const QFont& font, AdaptiveColour colour, QWidget* parent, const char* name)
{
    QLabel* label = plainLabel(QString(), font, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Word wrap makes the height follow the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    keepTextColour(*label, colour);
    return label;
}

}  // namespace rirazovar
