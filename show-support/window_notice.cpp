#include "show-support/window_notice.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rirazovar {

QWidget* makeWindowNotice(const QString& headline, const QString& reason, QWidget* parent)
{
    auto* notice = new QWidget(parent);
    auto* lines = new QVBoxLayout(notice);
    lines->setContentsMargins(40, 40, 40, 40);
    lines->setSpacing(10);
    lines->addStretch(1);
    auto* title = new QLabel(headline, notice);
    title->setObjectName(QStringLiteral("headline"));
    QFont large = title->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    title->setFont(large);
    auto* why = new QLabel(reason, notice);
    why->setObjectName(QStringLiteral("reason"));
    for (QLabel* label : {title, why}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        lines->addWidget(label);
    }
    lines->addStretch(1);
    return notice;
}

}  // namespace rirazovar
