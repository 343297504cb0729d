#include "app/storefront/done_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSequentialIterable>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/design/framed_poster.h"
#include "app/look/appearance.h"
#include "app/look/corner_cover.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_card.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/ordering/order_text.h"
#include "app/session/studio_session.h"
#include "app/storefront/picture_share.h"
#include "app/storefront/wrapped_page.h"
#include "app/studio/quiet_link.h"
#include "app/studio/studio_divider.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

constexpr double unknownAspect = 99.0 / 70.0;

// "Share a picture of it": its symbol and text in the callout font and the muted ink, without a bezel,
// padded above and below, its whole rectangle pressable; fainter while pressed.
class ShareLink : public HoverFollowing<QAbstractButton> {
public:
    static constexpr int verticalPadding = 6;

    explicit ShareLink(QWidget* parent) : HoverFollowing(parent)
    {
        setText(ui::localized("Share a picture of it"));
        setFont(PlatformText::callout());
        const int side = fontMetrics().ascent();
        setIconSize(QSize(side, side));
        setIcon(SystemImage::icon("square.and.arrow.up", StudioPalette::secondaryInk));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        repaintOnAppearance(this);
    }

    // The label as paintButtonLabel lays it out, with the room it keeps beside it.
    [[nodiscard]] QSize sizeHint() const override
    {
        constexpr int labelRoom = 8;
        return {studioButtonWidth(*this, 0) - 2 * studioButtonPadding + labelRoom,
                fontMetrics().height() + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = StudioPalette::secondaryInk.resolved();
        if (isDown())
            colour.setAlphaF(0.6F);
        paintButtonLabel(painter, *this, QRectF(rect()), colour);
        paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(-1, 2, 1, -2), 3);
    }
};

}  // namespace

QString DoneView::headline(const Completion& completion)
{
    return completion.frame == QLatin1String("none") ? ui::localized("Your printed artwork is on its way")
                                                     : ui::localized("Your framed artwork is on its way");
}

double DoneView::posterAspect(const JSON& layout)
{
    const std::string paper = stringMember(layout, "paper").value_or("A2");
    const auto millimetres = Engine::paperMillimetres(paper, Engine::isPortrait(layout));
    if (!millimetres || millimetres->height <= 0)
        return unknownAspect;
    return millimetres->width / millimetres->height;
}

QString DoneView::orderSummary(const std::optional<QString>& delivery, const std::optional<QString>& address,
                               const std::optional<QString>& order)
{
    QStringList parts;
    // For translators: %@ is the delivery window, "Wed, 12 Mar – Fri, 14 Mar".
    if (delivery)
        parts << ui::localized("Arrives %@", {*delivery});
    // For translators: %@ is the delivery address on one line.
    if (address)
        parts << ui::localized("at %@", {*address});
    QString sentence = parts.join(u' ');
    if (sentence.isEmpty())
        sentence = ui::localized("It is being printed and delivered to your door");
    // For translators: follows the sentence of the delivery; %@ is the order number.
    if (order)
        sentence += ui::localized(" · order %@", {*order});
    return sentence + u'.';
}

DoneView::DoneView(StudioSession& session, Completion completion, std::function<void()> startNewArtwork, QWidget* parent)
    : QWidget(parent), session_(session), completion_(std::move(completion)), startNewArtwork_(std::move(startNewArtwork))
{
    setObjectName(QStringLiteral("doneView"));
    tintWithInk(*this);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // The card in the middle of the page while it fits, scrolling when it does not.
    auto* page = new WrappedPage;
    page->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(outerSpacing, 0, outerSpacing, 0);
    stack->setSpacing(0);
    stack->addSpacing(outerSpacing);
    stack->addStretch(1);
    // Centred by the room beside it, so that its texts wrap at the width it has.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* card = new StudioCard(cardCornerRadius, page);
    card->setMaximumWidth(cardMaximumWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(card, 100);
    row->addStretch(1);
    stack->addLayout(row);
    stack->addStretch(1);
    stack->addSpacing(outerSpacing);
    scroll->setWidget(page);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardSpacing);

    // 1. The seal and the headline.
    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    auto* seal = new QLabel(card);
    seal->setPixmap(SystemImage::icon("checkmark.seal.fill", StudioPalette::coral)
                        .pixmap(QSize(sealSize, sealSize), devicePixelRatioF()));
    seal->setFixedSize(sealSize, sealSize);
    header->addWidget(seal, 0, Qt::AlignVCenter);
    title_ = new StudioLabel({{headline(completion_), StudioFont::studioLargeTitle(), StudioPalette::headlineInk}}, card);
    title_->setHeading(true);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(header);

    // 2. The poster on its wall, in the order's frame, with rounded corners.
    auto* posterArea = new QWidget(card);
    posterArea->setFixedHeight(posterHeight);
    auto* posterLayout = new QVBoxLayout(posterArea);
    posterLayout->setContentsMargins(0, 0, 0, 0);
    poster_ = new FramedPoster({std::nullopt, completion_.frame, unknownAspect, true, posterMoulding, posterShare},
                               posterArea);
    poster_->setObjectName(QStringLiteral("donePoster"));
    posterLayout->addWidget(poster_);
    new CornerCover(posterCornerRadius, StudioPalette::card, std::nullopt, *posterArea);
    column->addWidget(posterArea);

    // 3. and 4. Where and when it arrives, and the receipt.
    summary_ = orderText(orderSummary(completion_.delivery, completion_.address, completion_.order), PlatformText::body(),
                         StudioPalette::ink, card);
    summary_->setObjectName(QStringLiteral("orderSummary"));
    column->addWidget(summary_);
    column->addWidget(orderText(ui::localized("Stripe has emailed the receipt; you get a second email when the poster ships."),
                                PlatformText::callout(), StudioPalette::secondaryInk, card));

    // 5. and 6. The order, and a picture to share.
    seeOrder_ = new StudioFilledButton(ui::localized("See the order"), card);
    seeOrder_->setObjectName(QStringLiteral("seeOrder"));
    connect(seeOrder_, &QPushButton::clicked, this, &DoneView::seeOrder);
    column->addWidget(seeOrder_, 0, Qt::AlignLeft);
    share_ = new ShareLink(card);
    share_->setObjectName(QStringLiteral("sharePicture"));
    connect(share_, &QAbstractButton::clicked, this, &DoneView::sharePicture);
    column->addWidget(share_, 0, Qt::AlignLeft);

    // 7. and 8. What else there is to do.
    column->addWidget(new StudioDivider(card));
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(bottomSpacing);
    friends_ = new QuietLink(ui::localized("Collect photos from friends…"), true, [this] { collectFromFriends(); }, card);
    friends_->setObjectName(QStringLiteral("collectFromFriends"));
    bottom->addWidget(friends_, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    newArtwork_ = new QuietLink(ui::localized("Make another artwork"), false, [this] { makeAnotherArtwork(); }, card);
    newArtwork_->setObjectName(QStringLiteral("makeAnotherArtwork"));
    bottom->addWidget(newArtwork_, 0, Qt::AlignVCenter);
    column->addLayout(bottom);

    connect(&session_, &StudioSession::layoutChanged, this, &DoneView::followLayout);
    if (QObject* links = session_.friendLinks()) {
        const int index = links->metaObject()->indexOfProperty("links");
        const QMetaProperty property = index >= 0 ? links->metaObject()->property(index) : QMetaProperty();
        if (property.hasNotifySignal())
            connect(links, property.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("followFriendLinks()")));
    }
    followLayout();
    followFriendLinks();
}

std::optional<std::filesystem::path> DoneView::preview() const
{
    return session_.localURL(memberOrNull(session_.layout(), "preview"));
}

bool DoneView::hasFriendLinks()
{
    // Without a friend links model there are no links.
    QObject* links = session_.friendLinks();
    if (links == nullptr)
        return false;
    const QVariant value = links->property("links");
    if (!value.canConvert<QSequentialIterable>())
        return false;
    return value.value<QSequentialIterable>().size() > 0;
}

void DoneView::followLayout()
{
    FramedPoster::Fields fields = poster_->fields();
    fields.preview = preview();
    fields.aspect = posterAspect(session_.layout());
    poster_->setFields(fields);
    share_->setVisible(fields.preview.has_value());
}

void DoneView::followFriendLinks() { friends_->setVisible(!hasFriendLinks()); }

void DoneView::seeOrder()
{
    session_.setRequestedTab(QStringLiteral("mosaic"));
    session_.setStep(JourneyStep::mosaic);
}

void DoneView::sharePicture()
{
    if (const auto picture = preview())
        PictureShare::shared()->share(*picture);
}

void DoneView::collectFromFriends()
{
    if (QObject* links = session_.friendLinks())
        links->setProperty("wantsCreate", true);
    session_.setRequestedTab(QStringLiteral("uploads"));
    session_.setStep(JourneyStep::mosaic);
}

void DoneView::makeAnotherArtwork()
{
    if (startNewArtwork_)
        startNewArtwork_();
}

}  // namespace rirazovar
