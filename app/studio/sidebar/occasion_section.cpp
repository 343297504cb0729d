#include "app/studio/sidebar/occasion_section.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "app/base/localized.h"
#include "app/base/shape_noun.h"
#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/orientation_tiles.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"
#include "engine/project/poster_settings.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

// A button that is only its text, in the link ink (greyer while disabled, fainter while pressed), at
// least 24 points tall; a press anywhere on it counts.
class TextButton : public QAbstractButton {
public:
    static constexpr int minimumHeight = 24;

    TextButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(PlatformText::callout());
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnAppearance(this);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2, std::max(minimumHeight, metrics.height())};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (isDown())
            painter.setOpacity(0.7);
        painter.setPen((isEnabled() ? StudioPalette::coralInk : StudioPalette::disabledInk).resolved());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        paintKeyboardFocus(painter, *this, QRectF(rect()), 4);
    }
};

// The prompt of the name field: example names a poster carries.
QString namePrompt() { return ui::localized("For example: Anna, Grandma or the Millers"); }

}  // namespace

QString OccasionSection::capitalisedNoun(const QString& noun)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, noun);
    const qsizetype end = characters.toNextBoundary();
    if (end <= 0)
        return noun;
    return QLocale().toUpper(noun.left(end)) + noun.mid(end);
}

bool OccasionSection::offersOrientation(const StudioSession& session)
{
    return Shapes::shape(session.occasion().toStdString()).has_value() || Engine::isPortrait(session.layout());
}

OccasionSection::OccasionSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Occasion & name"), parent), session_(session), markHolder_(new QWidget(this)),
      shapeName_(new QLabel(this)), changeOccasion_(new TextButton(ui::localized("Change the occasion…"), this)),
      orientation_(new OrientationTiles(session, this)), nameField_(nullptr), nameBlock_(nullptr)
{
    auto* occasionRow = new QWidget(this);
    auto* row = new QHBoxLayout(occasionRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    markHolder_->setMinimumWidth(markWidth);
    auto* markLayout = new QHBoxLayout(markHolder_);
    markLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(markHolder_, 0, Qt::AlignVCenter);
    shapeName_->setTextFormat(Qt::PlainText);
    shapeName_->setFont(PlatformText::body());
    row->addWidget(shapeName_, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(changeOccasion_, 0, Qt::AlignVCenter);
    addBlock(occasionRow);
    connect(changeOccasion_, &QAbstractButton::clicked, this, [this] { session_.setEditingWording(true); });

    addBlock(orientation_);

    nameField_ = StudioViews::shared().makeWordingField(
        session_,
        {QStringLiteral("display_name"), StudioSidebar::posterTextValue(session_, "title"),
         ui::localized("Name on the poster"), namePrompt()},
        this);
    nameBlock_ = new LabelledBlock(ui::localized("Name"), nameField_, this);
    addBlock(nameBlock_);

    connect(&session_, &StudioSession::layoutChanged, this, &OccasionSection::follow);
    connect(&session_, &StudioSession::settingsChanged, this, &OccasionSection::follow);
    connect(&session_, &StudioSession::jobChanged, this, &OccasionSection::follow);
    follow();
}

void OccasionSection::follow()
{
    const QString occasion = session_.occasion();
    if (mark_ == nullptr || occasion != markedOccasion_) {
        delete mark_;
        mark_ = new OccasionMark(occasion, markSize, markHolder_);
        markHolder_->layout()->addWidget(mark_);
        markedOccasion_ = occasion;
    }
    const auto shape = Shapes::shape(occasion.toStdString());
    shapeName_->setText(shape ? capitalisedNoun(localizedNoun(*shape)) : QString());
    shapeName_->setVisible(shape.has_value());
    changeOccasion_->setEnabled(!session_.job().busy);
    orientation_->setVisible(offersOrientation(session_));
    setViewProperty(*nameField_, "current", StudioSidebar::posterTextValue(session_, "title"));
}

}  // namespace rirazovar
