#include "app/studio/status_toast.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/soft_shadow.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "engine/core/json.h"

namespace rirazovar {

namespace {

// How far the blurred shadow reaches beyond the capsule.
const int shadowReach = SoftShadow::reach(StatusToast::shadowBlur);

// The capsule's shadow: black at the shadow's opacity, blurred, the capsule `reach` points in from the
// image's edges.
QImage capsuleShadow(QSize capsule)
{
    return SoftShadow::ofCapsule(capsule, StatusToast::shadowBlur, StatusToast::shadowOpacity);
}

// The capsule's shadow: drawn behind the toast, the pointer passing through it.
class ToastShadow : public QWidget {
public:
    explicit ToastShadow(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Places the shadow for a capsule at `capsule` in the parent's coordinates.
    void follow(const QRect& capsule)
    {
        if (capsule.size() != shadowFor_) {
            image_ = capsuleShadow(capsule.size());
            shadowFor_ = capsule.size();
        }
        setGeometry(capsule.translated(0, static_cast<int>(StatusToast::shadowOffset))
                        .adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QSize shadowFor_;
    QImage image_;
};

}  // namespace

StatusToast::StatusToast(StudioSession& session, int lift, QWidget& host)
    : QWidget(&host),
      session_(&session),
      lift_(lift),
      spinner_(new BusySpinner(this)),
      label_(new QLabel(this)),
      undo_(new StudioLink(ui::localized("Undo"), this)),
      shadow_(new ToastShadow(&host)),
      opacity_(new QGraphicsOpacityEffect(this)),
      shadowOpacity_(new QGraphicsOpacityEffect(shadow_))
{
    setObjectName(QStringLiteral("statusToast"));
    shadow_->setObjectName(QStringLiteral("statusToastShadow"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The session's texts are shown as they are, never read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label_->setObjectName(QStringLiteral("statusToastText"));
    QFont undoFont = undo_->font();
    undoFont.setWeight(QFont::DemiBold);
    undo_->setFont(undoFont);
    undo_->setObjectName(QStringLiteral("statusToastUndo"));
    connect(undo_, &QAbstractButton::clicked, this, &StatusToast::undo);

    opacity_->setOpacity(1);
    shadowOpacity_->setOpacity(1);
    setGraphicsEffect(opacity_);
    shadow_->setGraphicsEffect(shadowOpacity_);
    fade_.setTargetObject(this);
    fade_.setPropertyName("opacity");
    fade_.setDuration(fadeMilliseconds);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QAbstractAnimation::finished, this, [this] {
        if (content_ == Content::nothing)
            setShown(false);
    });

    host.installEventFilter(this);
    connect(&session, &StudioSession::jobChanged, this, &StatusToast::scheduleRefresh);
    connect(&session, &StudioSession::noticeChanged, this, &StatusToast::scheduleRefresh);
    connect(&session, &StudioSession::noticeUndoableChanged, this, &StatusToast::scheduleRefresh);
    connect(&session, &StudioSession::layoutChanged, this, &StatusToast::scheduleRefresh);
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        applyColours();
        update();
    });

    setShown(false);
    busy_ = session.job().busy;
    refresh();
}

StatusToast::~StatusToast()
{
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    endDismissal();
    delete shadow_.data();
}

void StatusToast::setLift(int lift)
{
    if (lift == lift_)
        return;
    lift_ = lift;
    place();
}

QString StatusToast::text() const { return content_ == Content::nothing ? QString() : label_->text(); }

bool StatusToast::showsUndo() const { return content_ == Content::notice && !undo_->isHidden(); }

void StatusToast::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QMetaObject::invokeMethod(this, &StatusToast::refresh, Qt::QueuedConnection);
}

void StatusToast::refresh()
{
    refreshScheduled_ = false;
    if (!session_)
        return;
    const StudioSession::Job& job = session_->job();
    const auto& notice = session_->notice();

    Content next = Content::nothing;
    if (job.busy)
        next = Content::busy;
    else if (notice)
        next = Content::notice;

    // The dismissal task belongs to the notice row: it starts when the row comes on screen or its text
    // changes, and ends when the row goes.
    if (next == Content::notice) {
        if (!taskText_ || *taskText_ != notice->text)
            startDismissal(notice->text, notice->isError, session_->noticeUndoable());
    } else {
        endDismissal();
    }
    // Ending the task may have cleared the notice; that change is read at the next refresh.

    const bool busyChanged = job.busy != busy_;
    busy_ = job.busy;
    content_ = next;
    if (next != Content::nothing) {
        error_ = next == Content::notice && notice->isError;
        label_->setText(next == Content::busy ? job.message : notice->text);
        spinner_->setVisible(next == Content::busy);
        undo_->setVisible(next == Content::notice && session_->noticeUndoable());
        // Shown only while no job runs (a job's label takes the notice's place).
        undo_->setEnabled(session_->hasParentLayout());
        applyColours();
        place();
    }

    if (busyChanged) {
        // Whatever shows now fades in; when nothing is left, what showed fades out.
        const double from = next == Content::nothing ? opacity_->opacity() : 0.0;
        const double to = next == Content::nothing ? 0.0 : 1.0;
        fade_.stop();
        if (next != Content::nothing || isVisible()) {
            setShown(true);
            setOpacity(from);
            fade_.setStartValue(from);
            fade_.setEndValue(to);
            fade_.start();
        }
    } else if (fade_.state() != QAbstractAnimation::Running) {
        setOpacity(1);
        setShown(next != Content::nothing);
    } else if (next != Content::nothing && fade_.endValue().toDouble() == 0.0) {
        // Something new arrived while the last content faded out: it fades in from where that was.
        const double from = opacity_->opacity();
        fade_.stop();
        fade_.setStartValue(from);
        fade_.setEndValue(1.0);
        fade_.start();
    }
    update();
}

void StatusToast::startDismissal(const QString& text, bool isError, bool undoable)
{
    // The run that ends here makes its check for its own text, which is no longer the notice's.
    endDismissal();
    taskText_ = text;
    if (isError)
        return;  // error notices stay until clicked or replaced
    waiting_ = true;
    // A finished wait keeps its spent handle until the next one replaces it: a timer is never destroyed
    // while it calls.
    wait_ = timers(undoable ? undoableWait : ordinaryWait, [this, text] {
        waiting_ = false;
        dismissIfStill(text);
    });
}

void StatusToast::endDismissal()
{
    const std::optional<QString> text = std::exchange(taskText_, std::nullopt);
    const bool wasWaiting = std::exchange(waiting_, false);
    wait_.reset();
    // A wait cut short still makes its check: an ordinary or undoable notice that leaves the screen goes.
    if (text && wasWaiting)
        dismissIfStill(*text);
}

void StatusToast::dismissIfStill(const QString& text)
{
    if (session_ && session_->notice() && session_->notice()->text == text)
        dismiss();
}

void StatusToast::dismiss()
{
    session_->setNotice(std::nullopt);
    session_->setNoticeUndoable(false);
}

void StatusToast::undo()
{
    if (!session_)
        return;
    dismiss();
    session_->run(QStringLiteral("undo"), JSON::object());
}

void StatusToast::applyColours()
{
    QPalette colours = palette();
    const QColor ink = error_ ? QColor(Qt::white) : StudioPalette::primaryLabel.resolved();
    colours.setColor(QPalette::WindowText, ink);
    colours.setColor(QPalette::Text, ink);
    label_->setPalette(colours);
    spinner_->setPalette(colours);
}

double StatusToast::opacity() const { return opacity_->opacity(); }

void StatusToast::setOpacity(double opacity)
{
    opacity_->setOpacity(opacity);
    if (shadow_)
        shadowOpacity_->setOpacity(opacity);
}

void StatusToast::setShown(bool shown)
{
    setVisible(shown);
    if (!shadow_)
        return;
    shadow_->setVisible(shown);
    if (shown) {
        raise();
        shadow_->stackUnder(this);
    }
}

void StatusToast::place()
{
    const QWidget* host = parentWidget();
    const int available = std::min(maximumCapsuleWidth, host->width() - 2 * sidePadding);
    const int contentLimit = std::max(1, available - 2 * horizontalPadding);

    const bool busy = content_ == Content::busy;
    const bool undo = content_ == Content::notice && !undo_->isHidden();
    const int extra = busy ? BusySpinner::side + labelSpacing : undo ? rowSpacing + undo_->sizeHint().width() : 0;

    // The text on as few lines as the room allows; it wraps rather than being cut, the capsule growing in
    // height.
    const QFontMetrics metrics(label_->font());
    const int natural = metrics.size(0, label_->text()).width() + 2;
    const int textWidth = std::max(1, std::min(natural, contentLimit - extra));
    const int textHeight = label_->heightForWidth(textWidth);
    const int rowHeight = std::max({textHeight, busy ? BusySpinner::side : 0, undo ? undo_->sizeHint().height() : 0});

    const QSize size(textWidth + extra + 2 * horizontalPadding, rowHeight + 2 * verticalPadding);
    int x = horizontalPadding;
    if (busy) {
        spinner_->move(x, verticalPadding + (rowHeight - BusySpinner::side) / 2);
        x += BusySpinner::side + labelSpacing;
    }
    label_->setGeometry(x, verticalPadding + (rowHeight - textHeight) / 2, textWidth, textHeight);
    x += textWidth + rowSpacing;
    if (undo)
        undo_->setGeometry(x, verticalPadding + (rowHeight - undo_->sizeHint().height()) / 2, undo_->sizeHint().width(),
                           undo_->sizeHint().height());

    const QRect capsule(QPoint((host->width() - size.width()) / 2, host->height() - lift_ - size.height()), size);
    setGeometry(capsule);
    if (shadow_)
        static_cast<ToastShadow*>(shadow_.data())->follow(capsule);
}

void StatusToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    const double radius = body.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(error_ ? StudioPalette::red.resolved() : StudioPalette::card.resolved());
    painter.drawRoundedRect(body, radius, radius);
    if (!error_) {
        // The outline inside the capsule's edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
        const QRectF edge = body.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    }
}

void StatusToast::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void StatusToast::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // A click anywhere on a notice dismisses it; the busy label stays.
    if (click && content_ == Content::notice && session_)
        dismiss();
    event->accept();
}

bool StatusToast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && content_ != Content::nothing)
            place();
        // A view added to the host later would cover the toast: it goes back on top.
        if (event->type() == QEvent::ChildAdded && isVisible())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    raise();
                    if (shadow_)
                        shadow_->stackUnder(this);
                },
                Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace rirazovar
