#include "app/studio/canvas/zoom_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/poster_canvas_look.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/studio/canvas/canvas_zoom.h"
#include "app/studio/canvas/fitting_scroll_view.h"

namespace rirazovar {

namespace {

namespace Look = PosterCanvasLook;

// The thin upright line between zooming and fitting.
class BarDivider : public QWidget {
public:
    explicit BarDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(1 + 2 * Look::barDividerSpacing, Look::barDividerHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(Look::barDividerSpacing, 0, 1, height()),
                         Look::barOutline.resolved(Appearance::shared().isDark()));
    }
};

}  // namespace

ZoomBar::ZoomBar(CanvasZoom& zoom, QWidget* parent) : QWidget(parent), zoom_(zoom)
{
    setObjectName(QStringLiteral("zoomBar"));
    setAttribute(Qt::WA_TranslucentBackground);

    const auto action = [this](const char* icon, const QString& tip, QList<QKeySequence> keys) {
        auto* made = new QAction(SystemImage::icon(icon), tip, this);
        made->setToolTip(tip);
        made->setShortcuts(keys);
        // Active while the bar shows in the active window, whatever has the focus.
        made->setShortcutContext(Qt::WindowShortcut);
        addAction(made);
        return made;
    };
    zoomOut_ = action("minus.magnifyingglass", ui::localized("Zoom out (Ctrl+−)"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    zoomIn_ = action("plus.magnifyingglass", ui::localized("Zoom in (Ctrl++)"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    fit_ = action("arrow.down.right.and.arrow.up.left", ui::localized("Show the whole poster (Ctrl+0)"),
                  {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(zoomOut_, &QAction::triggered, this, [this] { zoom_.set(zoom_.level() / step, true); });
    connect(zoomIn_, &QAction::triggered, this, [this] { zoom_.set(zoom_.level() * step, true); });
    connect(fit_, &QAction::triggered, this, [this] { zoom_.set(1, true); });

    const auto button = [this](QAction* shown, const char* name) {
        auto* made = new QToolButton(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setDefaultAction(shown);
        made->setAutoRaise(true);
        made->setToolButtonStyle(Qt::ToolButtonIconOnly);
        made->setIconSize(QSize(Look::barIconSize, Look::barIconSize));
        made->setFocusPolicy(Qt::TabFocus);
        return made;
    };
    zoomOutButton_ = button(zoomOut_, "zoomOut");
    zoomInButton_ = button(zoomIn_, "zoomIn");
    fitButton_ = button(fit_, "fit");
    zoomOutButton_->setAccessibleName(ui::localized("Zoom out"));
    zoomInButton_->setAccessibleName(ui::localized("Zoom in"));
    fitButton_->setAccessibleName(ui::localized("Fit"));

    level_ = new QLabel(this);
    level_->setObjectName(QStringLiteral("zoomLevel"));
    level_->setFont(PlatformText::callout());
    level_->setAlignment(Qt::AlignCenter);
    level_->setFixedWidth(Look::barLevelWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Look::barInsetHorizontal, Look::barInsetVertical, Look::barInsetHorizontal,
                            Look::barInsetVertical);
    row->setSpacing(Look::barSpacing);
    row->addWidget(zoomOutButton_, 0, Qt::AlignVCenter);
    row->addWidget(level_, 0, Qt::AlignVCenter);
    row->addWidget(zoomInButton_, 0, Qt::AlignVCenter);
    row->addWidget(new BarDivider(this), 0, Qt::AlignVCenter);
    row->addWidget(fitButton_, 0, Qt::AlignVCenter);
    row->setSizeConstraint(QLayout::SetFixedSize);

    connect(&zoom_, &CanvasZoom::levelChanged, this, &ZoomBar::follow);
    repaintOnAppearance(this);
    follow();
}

QString ZoomBar::levelText(double level)
{
    UErrorCode status = U_ZERO_ERROR;
    // The user's locale is ICU's default one (the interface language with the user's region).
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createPercentInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || format == nullptr)
        return QString::number(std::lround(level * 100)) + QLatin1Char('%');
    format->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    format->format(level, text);
    return qtextOfIcu(text);
}

void ZoomBar::follow()
{
    const double level = zoom_.level();
    zoomOut_->setEnabled(level > FittingScrollView::minimumMagnification);
    zoomIn_->setEnabled(level < FittingScrollView::maximumMagnification);
    fit_->setEnabled(level != 1);
    level_->setText(levelText(level));
}

void ZoomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::shared().isDark();
    const double inset = Look::barOutlineWidth / 2;
    const QRectF capsule = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(Look::barOutline.resolved(dark), Look::barOutlineWidth));
    painter.setBrush(Look::barFill.resolved(dark));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}

}  // namespace rirazovar
