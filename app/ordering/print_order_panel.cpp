#include "app/ordering/print_order_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/qt_text.h"
#include "app/base/task_cancellation.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "app/studio/error_text.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

PrintOrderPanel::PrintOrderPanel(StudioSession& session, std::function<void()> changeSize, Package package,
                                 FrameBinding framedFrame, std::shared_ptr<AddressSearch> addressSearch,
                                 QObject* parent)
    : QObject(parent), session_(session), changeSize_(std::move(changeSize)), package_(package),
      framedFrame_(std::move(framedFrame)), lookup_(new AddressLookup(std::move(addressSearch), this)),
      country_(defaultCountry()), address_(PrintOrderSheet::Address::saved()),
      contract_(new CheckoutConsentModel(this))
{
    // A render replaces the layout: the paper, the orientation and the preview follow, and so does the
    // quote when the paper changed.
    connect(&session_, &StudioSession::layoutChanged, this, [this] {
        emit printChanged();
        followQuoteKey();
    });
    // The file of an order whose hand-off failed may go by another delivery (the refresh's own attempt,
    // after the one the panel waited for failed): once it is recorded as sent, the warning gives way to
    // the order's completion.
    connect(&session_, &StudioSession::printOrdersChanged, this, [this] {
        if (stage_ && stage_->kind() == PrintOrderSheet::Stage::Kind::unsent && checkout_ &&
            session_.printFileSent(checkout_->id.toStdString()))
            finishOrder();
    });
}

QString PrintOrderPanel::defaultCountry() { return qtext(Catalog::shippingCountry()); }

// A quote still running ends with the panel: its task goes with it.
PrintOrderPanel::~PrintOrderPanel() = default;

template <typename Value>
void PrintOrderPanel::publish(Value& member, Value value, void (PrintOrderPanel::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

// --- Inputs ---

QString PrintOrderPanel::framedFrame() const
{
    return framedFrame_.get ? framedFrame_.get() : QStringLiteral("none");
}

void PrintOrderPanel::setFramedFrame(const QString& frame)
{
    if (framedFrame_.set)
        framedFrame_.set(frame);
    followFramedFrame();
}

void PrintOrderPanel::followFramedFrame()
{
    emit printChanged();
    followQuoteKey();
}

// --- Derived ---

std::string PrintOrderPanel::paper() const
{
    return stringMember(session_.layout(), "paper").value_or("A2");
}

QString PrintOrderPanel::frame() const
{
    return package_ == Package::framed ? framedFrame() : QStringLiteral("none");
}

bool PrintOrderPanel::portrait() const { return Engine::isPortrait(session_.layout()); }

double PrintOrderPanel::aspect() const
{
    const auto millimetres = Engine::paperMillimetres(paper(), portrait());
    if (!millimetres || millimetres->height <= 0)
        return unknownAspect;
    return millimetres->width / millimetres->height;
}

std::optional<std::filesystem::path> PrintOrderPanel::previewURL() const
{
    return session_.localURL(memberOrNull(session_.layout(), "preview"));
}

// --- Size ---

void PrintOrderPanel::setShowingSizes(bool showing) { publish(showingSizes_, showing, &PrintOrderPanel::showingSizesChanged); }

std::vector<std::string> PrintOrderPanel::chooserSizes()
{
    const bool us = PaperSystem::current() == PaperSystem::us;
    std::vector<std::string> sizes = Catalog::sizeStepSizes(us);
    if (sizes.empty()) {
        if (us)
            sizes = {"US11x17", "US18x24", "US24x36"};
        else
            sizes = {"A3", "A2", "50x70", "70x100", "A0"};
    }
    return sizes;
}

bool PrintOrderPanel::sameShape(std::string_view size, std::string_view paper, bool portrait)
{
    if (Engine::canvas(size, portrait) == Engine::canvas(paper, portrait))
        return true;
    const auto sizeMillimetres = Engine::paperMillimetres(size, false);
    const auto paperMillimetres = Engine::paperMillimetres(paper, false);
    if (!sizeMillimetres || !paperMillimetres)
        return false;
    const double ratio = (sizeMillimetres->width / sizeMillimetres->height) /
                         (paperMillimetres->width / paperMillimetres->height);
    return std::abs(std::log(ratio)) < shapeTolerance;
}

bool PrintOrderPanel::sameShape(std::string_view size) const { return sameShape(size, paper(), portrait()); }

QString PrintOrderPanel::sizeRowNote(std::string_view size) const
{
    const QString note = PaperSystem::sizeNote(size).value_or(QString());
    if (sameShape(size))
        return note;
    // For translators: the note of a size of another shape in the size list; %@ is where the size hangs.
    return ui::localized("%@ Another shape: the photos are laid out again on the Fine-tune step.", {note}).trimmed();
}

void PrintOrderPanel::chooseSize(const std::string& size)
{
    setShowingSizes(false);
    if (size == paper())
        return;
    const bool same = sameShape(size);
    // The panel learns of the new paper when the render has replaced the layout; a render the session
    // does not run leaves the paper as it was.
    session_.run(QStringLiteral("render"), JSON::object({{"paper", size}}), [](bool) {});
    if (!same && changeSize_)
        changeSize_();
}

// --- Order state ---

void PrintOrderPanel::setCopies(int copies)
{
    publish(copies_, std::clamp(copies, fewestCopies, mostCopies), &PrintOrderPanel::copiesChanged);
    followQuoteKey();
}

void PrintOrderPanel::setCountry(const QString& country)
{
    publish(country_, country, &PrintOrderPanel::countryChanged);
    followQuoteKey();
}

void PrintOrderPanel::setAddress(PrintOrderSheet::Address address)
{
    publish(address_, std::move(address), &PrintOrderPanel::addressChanged);
}

void PrintOrderPanel::setQuery(const QString& query)
{
    publish(query_, query, &PrintOrderPanel::addressChanged);
    lookup_->update(query, country_);
}

void PrintOrderPanel::clearQuery() { publish(query_, QString(), &PrintOrderPanel::addressChanged); }

void PrintOrderPanel::setEditingAddress(bool editing) { publish(editingAddress_, editing, &PrintOrderPanel::addressChanged); }
void PrintOrderPanel::setAddressFields(bool fields) { publish(addressFields_, fields, &PrintOrderPanel::addressChanged); }
void PrintOrderPanel::setShowPhone(bool show) { publish(showPhone_, show, &PrintOrderPanel::addressChanged); }
void PrintOrderPanel::setSupportNoteShown(bool shown) { publish(supportNoteShown_, shown, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setInstructions(const QString& text) { publish(instructions_, text, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setNote(const QString& text) { publish(note_, text, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setGiftCode(const QString& text) { publish(giftCode_, text, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setEmail(const QString& text) { publish(email_, text, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setShowNote(bool show) { publish(showNote_, show, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setShowGift(bool show) { publish(showGift_, show, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setApproved(bool approved) { publish(approved_, approved, &PrintOrderPanel::detailsChanged); }
void PrintOrderPanel::setSelectedOffer(std::optional<QString> quoteID)
{
    publish(selectedOffer_, std::move(quoteID), &PrintOrderPanel::quoteChanged);
}
void PrintOrderPanel::setMessage(std::optional<QString> message) { publish(message_, std::move(message), &PrintOrderPanel::messageChanged); }
void PrintOrderPanel::setStage(std::optional<PrintOrderSheet::Stage> stage) { publish(stage_, std::move(stage), &PrintOrderPanel::stageChanged); }
void PrintOrderPanel::setCheckout(std::optional<Checkout> checkout) { publish(checkout_, std::move(checkout), &PrintOrderPanel::checkoutChanged); }

// --- On screen ---

void PrintOrderPanel::appear()
{
    onScreen_ = true;
    contract_->reload();
    startQuoteTask();

    const std::vector<QString> deliverable = countries();
    if (!deliverable.empty() && std::find(deliverable.begin(), deliverable.end(), country_) == deliverable.end())
        setCountry(deliverable.front());
    setEditingAddress(!hasAddress());
    // Without an address search the fields open where the search would.
    if (!lookup_->canSearch())
        setAddressFields(true);
}

void PrintOrderPanel::disappear()
{
    onScreen_ = false;
    if (quoteTask_)
        quoteTask_->cancel();
    quoteTask_ = nullptr;
    taskKey_ = std::nullopt;
    contract_->cancel();
}

// --- The quote ---

QString PrintOrderPanel::quoteKey() const
{
    return qtext(paper()) + u'-' + frame() + u'-' + country_ + u'-' + QString::number(copies_);
}

JSON PrintOrderPanel::quoteBody() const
{
    JSON body = JSON::object({{"size", paper()}, {"frame", frame().toStdString()}, {"country", country_.toStdString()}});
    if (copies_ != 1)
        body.set("quantity", JSON::fromInt(copies_));
    return body;
}

void PrintOrderPanel::followQuoteKey()
{
    if (onScreen_ && taskKey_ != quoteKey())
        startQuoteTask();
}

void PrintOrderPanel::startQuoteTask()
{
    if (quoteTask_)
        quoteTask_->cancel();
    quoteTask_ = std::make_shared<TaskCancellation>();
    taskKey_ = quoteKey();
    (void)refreshQuote();
}

void PrintOrderPanel::setQuoteState(std::optional<JSON> quote, std::optional<QString> error)
{
    if (quote == quote_ && error == quoteError_)
        return;
    quote_ = std::move(quote);
    quoteError_ = std::move(error);
    emit quoteChanged();
}

QFuture<void> PrintOrderPanel::refreshQuote()
{
    const std::uint64_t generation = ++quoteGeneration_;
    setQuoteState(std::nullopt, std::nullopt);
    const std::vector<std::string> sizes = Catalog::printSizes();
    if (std::find(sizes.begin(), sizes.end(), paper()) == sizes.end())
        return QtFuture::makeReadyFuture();

    return Purchases::request("POST", "quote", {}, quoteBody(), std::nullopt, quoteTask_)
        .then(this, [this, generation](QFuture<JSON> done) {
            // An outcome for an order that has changed since is not this order's.
            if (generation != quoteGeneration_)
                return;
            try {
                setQuoteState(done.result(), std::nullopt);
            } catch (const Purchases::TransportError& failure) {
                using Kind = Purchases::TransportError::Kind;
                if (failure.kind == Kind::cancelled)
                    return;  // the panel went off screen: the next appearance asks again
                const bool offline = failure.kind == Kind::noConnection || failure.kind == Kind::connectionLost;
                setQuoteState(std::nullopt,
                              offline ? ui::localized("The price can’t be checked offline. Connect to the internet "
                                                      "and try again.")
                                      : ui::localized("The price can’t be checked right now. Try again in a moment."));
                return;
            } catch (const std::exception& failure) {
                // A refusal of the shop (its message as it stands), or anything else.
                setQuoteState(std::nullopt, ErrorText::friendly(QString::fromUtf8(failure.what())));
                return;
            }
            // A choice survives a new quote only while it is still offered; otherwise the cheapest is chosen.
            const std::vector<JSON> offered = offers();
            const bool kept = std::any_of(offered.begin(), offered.end(), [this](const JSON& offer) { return isChosen(offer); });
            if (!kept)
                setSelectedOffer(offered.empty() ? std::nullopt : quoteID(offered.front()));
        });
}

std::vector<JSON> PrintOrderPanel::offers() const
{
    if (!quote_)
        return {};
    std::vector<JSON> list;
    if (const JSON* options = quote_->find("options"); options != nullptr && options->asArray())
        list.assign(options->asArray()->begin(), options->asArray()->end());
    else if (quote_->find("quote_id") != nullptr)
        list.push_back(*quote_);
    std::stable_sort(list.begin(), list.end(),
                     [](const JSON& a, const JSON& b) { return priceKey(a) < priceKey(b); });
    return list;
}

bool PrintOrderPanel::isChosen(const JSON& offer) const { return quoteID(offer) == selectedOffer_; }

std::optional<JSON> PrintOrderPanel::chosenOffer() const
{
    const std::vector<JSON> list = offers();
    if (list.empty())
        return std::nullopt;
    const auto chosen = std::find_if(list.begin(), list.end(), [this](const JSON& offer) { return isChosen(offer); });
    return chosen != list.end() ? *chosen : list.front();
}

std::optional<std::int64_t> PrintOrderPanel::totalCents() const
{
    const auto offer = chosenOffer();
    if (!offer)
        return std::nullopt;
    if (const auto total = integerMember(*offer, "total_cents"))
        return total;
    return integerMember(*offer, "price_cents");
}

std::optional<QString> PrintOrderPanel::quoteID(const JSON& offer)
{
    const auto id = stringMember(offer, "quote_id");
    return id ? std::optional<QString>(qtext(*id)) : std::nullopt;
}

std::int64_t PrintOrderPanel::priceKey(const JSON& offer)
{
    return integerMember(offer, "price_cents").value_or(std::numeric_limits<std::int64_t>::max());
}

}  // namespace rirazovar
