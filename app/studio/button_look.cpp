#include "app/studio/button_look.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QPainter>

#include "app/look/appearance.h"

namespace rirazovar {

ButtonLook::ButtonLook(QAbstractButton& button) : QObject(&button), button_(button)
{
    if (ButtonLook* earlier = of(button); earlier != nullptr && earlier != this)
        delete earlier;
    setObjectName(QStringLiteral("buttonLook"));
    button_.installEventFilter(this);
    button_.setAttribute(Qt::WA_Hover);
    // A push button the look paints takes the room a studio button gives its label.
    if (auto* push = qobject_cast<QPushButton*>(&button_); push != nullptr && push->style() != studioButtonSizing())
        push->setStyle(studioButtonSizing());
    hovering_ = button_.underMouse();
    connect(&Appearance::shared(), &Appearance::changed, this, &ButtonLook::refresh);
}

ButtonLook* ButtonLook::of(const QAbstractButton& button)
{
    return button.findChild<ButtonLook*>(QString(), Qt::FindDirectChildrenOnly);
}

void ButtonLook::refresh()
{
    // The contents (a mark, a label) draw in the palette's text colours, which they inherit from the
    // button; every colour group alike, so a disabled label keeps the look's own colour.
    const QColor colour = contentColour().resolved();
    QPalette palette = button_.palette();
    if (palette.color(QPalette::WindowText) != colour ||
        palette.color(QPalette::Disabled, QPalette::WindowText) != colour) {
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::ButtonText, colour);
        palette.setColor(QPalette::Text, colour);
        button_.setPalette(palette);
    }
    button_.update();
}

bool ButtonLook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &button_)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(&button_);
        paint(painter);
        return true;
    }
    case QEvent::Enter:
        hovering_ = true;
        button_.update();
        break;
    case QEvent::Leave:
        hovering_ = false;
        button_.update();
        break;
    case QEvent::EnabledChange:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

// ---- ContentButton ----

ContentButton::ContentButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QSize ContentButton::sizeHint() const
{
    return layout() != nullptr ? layout()->totalSizeHint() : QSize(0, 0);
}

QSize ContentButton::minimumSizeHint() const
{
    return layout() != nullptr ? layout()->totalMinimumSize() : QSize(0, 0);
}

void ContentButton::paintEvent(QPaintEvent*)
{
    // Without a look the button draws nothing of its own: its contents show as they are.
}

void ContentButton::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}

}  // namespace rirazovar
