#include "app/studio/composition_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/base/gui_thread.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/project_image_cache.h"
#include "app/session/studio_session.h"
#include "app/studio/composition_dates.h"
#include "app/studio/drawer/project_image.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

// One line of plain text, cut short with an ellipsis when the card is narrower; text() stays whole.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

}  // namespace

// The faint box the preview fills, at the ratio of the A series (1.414 : 1) across the card's width.
class CompositionCard::PreviewBox : public QWidget {
public:
    explicit PreviewBox(CompositionCard& card) : QWidget(&card), card_(card)
    {
        setObjectName(QStringLiteral("compositionPreview"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return static_cast<int>(std::lround(width / previewAspect));
    }
    [[nodiscard]] QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn means on screen: the card's read starts the first time.
        card_.startLoad();
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::quaternaryFill.resolved());
        if (const auto& image = card_.image()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(ProjectImage::imageRect(image->size(), QRectF(rect()), ProjectImage::ContentMode::fit),
                              *image);
        }
    }

private:
    CompositionCard& card_;
};

CompositionCard::CompositionCard(StudioSession& session, JSON record, std::function<void()> open, QWidget* parent)
    : QWidget(parent), session_(&session), record_(std::move(record)), openAction_(std::move(open))
{
    setObjectName(QStringLiteral("compositionCard"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);

    preview_ = new PreviewBox(*this);
    stack->addWidget(preview_);

    auto* name = new OneLineLabel(this);
    name_ = name;
    name_->setObjectName(QStringLiteral("compositionName"));
    QFont nameFont = PlatformText::body();
    nameFont.setWeight(QFont::Medium);
    name_->setFont(nameFont);
    // Names are the user's own text, shown as typed.
    name_->setText(qtext(stringMember(record_, "name").value_or("")));
    name_->setAccessibleName(name_->text());
    keepTextColour(*name_, StudioPalette::primaryLabel);
    stack->addWidget(name_);

    facts_ = new QLabel(this);
    facts_->setObjectName(QStringLiteral("compositionFacts"));
    facts_->setTextFormat(Qt::PlainText);
    facts_->setWordWrap(true);
    facts_->setFont(PlatformText::caption());
    facts_->setText(factsLine(record_));
    keepTextColour(*facts_, StudioPalette::secondaryInk);
    stack->addWidget(facts_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    open_ = new QPushButton(ui::localized("Open"), this);
    open_->setObjectName(QStringLiteral("open"));
    open_->setAutoDefault(false);
    row->addWidget(open_, 0, Qt::AlignVCenter);
    savePreview_ = new StudioLink(ui::localized("Save preview"), this);
    savePreview_->setObjectName(QStringLiteral("savePreview"));
    row->addWidget(savePreview_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addLayout(row);
    stack->addStretch(1);

    connect(open_, &QPushButton::clicked, this, [this] {
        if (openAction_)
            openAction_();
    });
    connect(savePreview_, &StudioLink::clicked, this, &CompositionCard::savePreview);
    connect(&session, &StudioSession::jobChanged, this, &CompositionCard::updateOpenButton);
    updateOpenButton();
}

QString CompositionCard::factsLine(const JSON& record)
{
    QStringList parts;
    if (const auto paper = stringMember(record, "paper"))
        parts << qtext(*paper);
    if (const auto count = integerMember(record, "count"))
        parts << ui::localizedCount("%lld photos", *count, {QString::number(*count)});
    if (const JSON* created = record.find("created_at"))
        if (const auto createdAt = created->asStringView())
            if (auto time = compositionTimeText(*createdAt))
                parts << *time;
    return parts.join(QStringLiteral(" · "));
}

QString CompositionCard::previewFileName(const JSON& record)
{
    QString stem = qtext(stringMember(record, "name").value_or("Composition"));
    // A name may hold what a file name cannot (a folder separator), or what file dialogs show oddly.
    stem.replace(u'/', u'-');
    stem.replace(u':', u'-');
    return stem + QStringLiteral(" preview.jpg");
}

void CompositionCard::savePreview()
{
    if (!session_)
        return;
    session_->download(session_->localURL(memberOrNull(record_, "preview")), previewFileName(record_));
}

void CompositionCard::startLoad()
{
    if (loadStarted_ || !session_)
        return;
    loadStarted_ = true;
    // Only a project path under output/ or data/ names a file; it is read off the GUI thread.
    const auto file = session_->localURL(memberOrNull(record_, "preview"));
    static_cast<void>(QtConcurrent::run([card = QPointer<CompositionCard>(this), file] {
        std::optional<QImage> image = file ? readProjectImageFile(*file) : std::nullopt;
        onGuiThread(card, [image = std::move(image)](CompositionCard& shown) {
            shown.image_ = image;
            shown.loadFinished_ = true;
            shown.preview_->update();
        });
    }));
}

void CompositionCard::updateOpenButton() { open_->setEnabled(session_ && !session_->job().busy); }

}  // namespace rirazovar
