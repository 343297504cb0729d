#pragma once
// One order of a printed or framed poster of the open project, as the order panel holds it: what the
// embedder gives (the project's session, the package, the frame choice it keeps, whether the size may
// change here), everything the buyer chooses and types, the shop's quote with the offers in it, and the
// checkout under way. The panel's view and its sections read and change it here; nothing of it is
// stored but the address, which the checkout remembers.
//
// The quote follows the order: while the panel is on screen, every change of paper, frame, delivery
// country or copies ends the running request and asks again, and only the answer for the order as it is
// now reaches the quote, the chosen offer and the quote's error.
//
// Lives on the GUI thread.
#include <QDate>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/print_order_sheet.h"
#include "app/ordering/address_lookup.h"
#include "engine/core/json.h"
#include "engine/print/delivery_window.h"
#include "engine/print/packages.h"

namespace rirazovar {

class AddressSearch;
class CheckoutConsentModel;
class StudioSession;
class TaskCancellation;
struct AcceptedContract;
struct CheckoutRequest;

class PrintOrderPanel : public QObject {
    Q_OBJECT
public:
    // The frame choice of the framed package, which lives with the embedder: read and written through
    // these two.
    struct FrameBinding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    // A started checkout: the shop's id and its payment page, none when nothing is left to pay.
    struct Checkout {
        QString id;
        std::optional<QUrl> url;

        friend bool operator==(const Checkout&, const Checkout&) = default;
    };

    // How the delivery address is shown: on one line with "Change", as a search field with suggestions,
    // or in separate fields.
    enum class AddressMode { summary, search, fields };

    // What marks an offer in the list: at most one badge each.
    struct Badge {
        enum class Kind { bestPrice, express, fastest };
        Kind kind;
        QString text;

        friend bool operator==(const Badge&, const Badge&) = default;
    };

    // One offer as its row shows it.
    struct OfferLine {
        JSON offer;
        std::optional<QString> quoteID;
        QString madeIn;
        std::optional<Badge> badge;
        QString price;                       // empty for an offer without an integer price
        std::optional<QString> arrival;
        std::optional<QString> description;  // its own, only while the offers' descriptions differ
        bool chosen = false;
    };
    struct OfferList {
        std::vector<OfferLine> lines;
        // The one description all offers share, shown once under the list.
        std::optional<QString> sharedDescription;
    };

    // The preview's width over height for a paper without a size.
    static constexpr double unknownAspect = 99.0 / 70.0;
    // The largest difference of the natural logarithms of two width-to-height ratios that is still one
    // shape.
    static constexpr double shapeTolerance = 0.03;
    static constexpr int fewestCopies = 1;
    static constexpr int mostCopies = 10;
    // The latest arrival of an offer without delivery dates: later than any real one.
    static inline const QDate distantFuture{4001, 1, 1};

    // `changeSize` is none where the size cannot be changed in the panel; `addressSearch` none where
    // there is no address search (the application's case).
    PrintOrderPanel(StudioSession& session, std::function<void()> changeSize, Package package,
                    FrameBinding framedFrame, std::shared_ptr<AddressSearch> addressSearch = nullptr,
                    QObject* parent = nullptr);
    ~PrintOrderPanel() override;

    // The delivery country a new order starts with: the user's region when prints go there, else the
    // first delivery country of the catalogue, else "NL".
    [[nodiscard]] static QString defaultCountry();

    // --- Inputs ---

    [[nodiscard]] StudioSession& session() const { return session_; }
    [[nodiscard]] bool canChangeSize() const { return static_cast<bool>(changeSize_); }
    [[nodiscard]] Package package() const { return package_; }
    // The embedder's frame choice, whatever the package.
    [[nodiscard]] QString framedFrame() const;
    void setFramedFrame(const QString& frame);
    // The embedder changed its frame choice by itself.
    void followFramedFrame();

    // --- Derived from the project and the inputs, at every read ---

    // The layout's "paper" text; "A2" without one.
    [[nodiscard]] std::string paper() const;
    // The frame of the order everywhere: the embedder's choice for the framed package, else "none".
    [[nodiscard]] QString frame() const;
    [[nodiscard]] bool portrait() const;
    // Width over height of the paper in its orientation; unknownAspect for a paper without a size.
    [[nodiscard]] double aspect() const;
    // The layout's preview image.
    [[nodiscard]] std::optional<std::filesystem::path> previewURL() const;

    // --- Size ---

    [[nodiscard]] bool showingSizes() const { return showingSizes_; }
    void setShowingSizes(bool showing);
    // The sizes the chooser offers, smallest first: the shop's size steps of the paper system in use,
    // or a fixed list when it has none.
    [[nodiscard]] static std::vector<std::string> chooserSizes();
    // Whether a size has the shape of the paper: equal preview canvases in the orientation, else
    // width-to-height ratios less than 3 % apart (a paper without a size has another shape).
    [[nodiscard]] static bool sameShape(std::string_view size, std::string_view paper, bool portrait);
    [[nodiscard]] bool sameShape(std::string_view size) const;
    // The note of a size's row: where it hangs, and for another shape that the photos are laid out again.
    [[nodiscard]] QString sizeRowNote(std::string_view size) const;
    // A size's row was pressed: the chooser closes; another size is rendered, and for another shape the
    // embedder's changeSize follows at once.
    void chooseSize(const std::string& size);

    // --- Order state ---

    [[nodiscard]] int copies() const { return copies_; }
    void setCopies(int copies);
    [[nodiscard]] const QString& country() const { return country_; }
    void setCountry(const QString& country);
    [[nodiscard]] const PrintOrderSheet::Address& address() const { return address_; }
    void setAddress(PrintOrderSheet::Address address);
    [[nodiscard]] const QString& query() const { return query_; }
    // The search field's text: every change searches (AddressLookup::update) in the current country.
    void setQuery(const QString& query);
    [[nodiscard]] bool editingAddress() const { return editingAddress_; }
    void setEditingAddress(bool editing);
    [[nodiscard]] bool addressFields() const { return addressFields_; }
    void setAddressFields(bool fields);
    [[nodiscard]] bool showPhone() const { return showPhone_; }
    void setShowPhone(bool show);
    [[nodiscard]] AddressLookup& lookup() const { return *lookup_; }

    [[nodiscard]] bool supportNoteShown() const { return supportNoteShown_; }
    void setSupportNoteShown(bool shown);
    [[nodiscard]] const QString& instructions() const { return instructions_; }
    void setInstructions(const QString& text);
    [[nodiscard]] const QString& note() const { return note_; }
    void setNote(const QString& text);
    [[nodiscard]] const QString& giftCode() const { return giftCode_; }
    void setGiftCode(const QString& text);
    [[nodiscard]] const QString& email() const { return email_; }
    void setEmail(const QString& text);
    [[nodiscard]] bool showNote() const { return showNote_; }
    void setShowNote(bool show);
    [[nodiscard]] bool showGift() const { return showGift_; }
    void setShowGift(bool show);
    [[nodiscard]] bool approved() const { return approved_; }
    void setApproved(bool approved);
    [[nodiscard]] CheckoutConsentModel& contract() const { return *contract_; }

    [[nodiscard]] const std::optional<JSON>& quote() const { return quote_; }
    [[nodiscard]] const std::optional<QString>& selectedOffer() const { return selectedOffer_; }
    void setSelectedOffer(std::optional<QString> quoteID);
    [[nodiscard]] const std::optional<QString>& quoteError() const { return quoteError_; }
    [[nodiscard]] const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    [[nodiscard]] const std::optional<PrintOrderSheet::Stage>& stage() const { return stage_; }
    void setStage(std::optional<PrintOrderSheet::Stage> stage);
    [[nodiscard]] const std::optional<Checkout>& checkout() const { return checkout_; }
    void setCheckout(std::optional<Checkout> checkout);

    // --- On screen ---

    // The panel came on screen: the terms load, the quote task starts, and the address is set up (a
    // country the paper cannot go to becomes the first that it can; the address opens for editing
    // unless it has a street and a city).
    void appear();
    // The panel went off screen: the quote task and the terms load end.
    void disappear();
    [[nodiscard]] bool isOnScreen() const { return onScreen_; }

    // --- The quote ---

    // "<paper>-<frame>-<country>-<copies>": a new quote is asked for whenever it changes.
    [[nodiscard]] QString quoteKey() const;
    // The body of the quote request: "size", "frame", "country" and, for more than one copy, "quantity".
    [[nodiscard]] JSON quoteBody() const;
    // Asks the shop for the order's prices: the quote and its error are cleared at once; nothing is
    // asked for a paper that is not a print size. The future finishes once the answer (or failure) is
    // taken, or dropped because a later request was made meanwhile.
    QFuture<void> refreshQuote();
    // The offers of the quote, cheapest first; offers without an integer price last, in the answer's
    // order.
    [[nodiscard]] std::vector<JSON> offers() const;
    // The offer the buyer chose, else the cheapest; none without offers.
    [[nodiscard]] std::optional<JSON> chosenOffer() const;
    // The chosen offer's "total_cents", else its "price_cents"; none when neither is an integer.
    [[nodiscard]] std::optional<std::int64_t> totalCents() const;
    [[nodiscard]] bool isChosen(const JSON& offer) const;

    // --- Delivery address ---

    // The delivery countries of the paper, in the catalogue's order.
    [[nodiscard]] std::vector<QString> countries() const;
    // A street and a city are given.
    [[nodiscard]] bool hasAddress() const;
    [[nodiscard]] AddressMode addressMode() const;
    // Street, second line, postcode and city, state: the parts that are not empty, joined by ", ".
    [[nodiscard]] static QString addressSummary(const PrintOrderSheet::Address& address);
    // Fills the address from a suggestion: its lines, its state only in the US, and its country when the
    // paper goes there (else a message that it does not); then the fields open for checking. Nothing
    // changes when the suggestion cannot be resolved.
    QFuture<void> choose(const AddressLookup::Completion& completion);
    // "Change": the fields open with the address as it is.
    void changeAddress();
    // "Enter the address by hand": the search text becomes the street when there is none yet.
    void enterAddressByHand();
    // "Search for the address": the lines are emptied and the search opens; name and phone stay.
    void searchForAddress();
    // Return in the search field: the first suggestion, when there is one.
    void chooseFirstSuggestion();

    // --- Offers ---

    [[nodiscard]] static std::optional<QString> quoteID(const JSON& offer);
    // The offer's "price_cents" for sorting: the largest integer without one.
    [[nodiscard]] static std::int64_t priceKey(const JSON& offer);
    // The quote id of the one offer whose key is smallest; none for fewer than two offers, a tie, or a
    // best offer without a text id.
    template <typename KeyOf>
    [[nodiscard]] static std::optional<QString> uniqueBest(std::span<const JSON> offers, KeyOf keyOf);
    // The last day the offer may arrive: its written "delivery"."latest" date, else the local day its
    // second "delivery_days" count of working days from `now` reaches, else distantFuture.
    [[nodiscard]] static QDate latestArrival(const JSON& offer,
                                             DeliveryWindow::Date now = std::chrono::system_clock::now());
    // "Printed in …" by the offer's "made_in".
    [[nodiscard]] static QString madeIn(const JSON& offer);
    // The offer's delivery window from `now`, in the user's locale, calendar and time zone.
    [[nodiscard]] static std::optional<QString> deliveryWindow(
        const JSON& offer, DeliveryWindow::Date now = std::chrono::system_clock::now());
    // "Arrives " and the offer's delivery window from `now`.
    [[nodiscard]] static std::optional<QString> arrival(const JSON& offer,
                                                        DeliveryWindow::Date now = std::chrono::system_clock::now());
    // The offer's delivery window from `now` as the two days it names in the user's time zone, written
    // as a quote writes explicit dates: {"earliest": "2025-03-14", "latest": "2025-03-18"}; none when the
    // window is unknown. An order keeps them, to say when it arrives in whatever language is shown later.
    [[nodiscard]] static std::optional<JSON> deliveryDays(const JSON& offer,
                                                          DeliveryWindow::Date now = std::chrono::system_clock::now());
    // The arrival line of an order record in the language shown now: "Arrives " and the window of the
    // days its "delivery" keeps. None without them: an older record keeps only the text of the language
    // it was ordered in.
    [[nodiscard]] static std::optional<QString> recordedArrival(const JSON& record);
    // What the offer's partner frames a poster with, or the paper of an unframed print.
    [[nodiscard]] static std::optional<QString> frameDescription(const JSON& offer, const QString& frame,
                                                                 std::string_view paper);
    // The note beside the offers: whether the prices include VAT, and how many copies they are for.
    [[nodiscard]] static QString priceNote(int copies, const QString& country);
    // The offers as the list shows them.
    [[nodiscard]] OfferList offerList(DeliveryWindow::Date now = std::chrono::system_clock::now()) const;

    // --- Paying, the print file's hand-off and the finish ---
    // Once the shop has opened a checkout the buyer pays on its page, the panel asks the shop until the
    // payment is settled, hands the print file to the print partner, and ends the order in the session's
    // completion. Nothing of the order is written here: every answer reaches its record through the
    // session, which also sends the file.

    // The pause between two status questions, and the most questions asked while one payment page shows.
    static constexpr std::chrono::milliseconds paymentPollPause{std::chrono::seconds(3)};
    static constexpr int paymentPollRounds = 600;
    // The print partner's PDF profile when neither the order's record nor the chosen offer names one.
    static constexpr const char* defaultPrintProfile = "gelato";

    // Sends a checkout's print file with a PDF profile, telling its progress lines: the session's
    // sendPrintFile unless replaced (tests script its outcomes).
    using PrintFileHandOff = std::function<QFuture<void>(const std::string& checkout, const std::string& profile,
                                                         std::function<void(const QString& text)> progress)>;
    void setPrintFileHandOff(PrintFileHandOff handOff) { handOff_ = std::move(handOff); }
    // The pause and the rounds of the status watch (tests shorten them).
    void setPaymentPolling(std::chrono::milliseconds pause, int rounds);

    // The watch on the payment while its page shows, ended by the cancellation (the page went): asks the
    // shop about the checkout at once and then after every pause, merging each answer into the order's
    // record; "paid" hands the print file over, "expired" and "refunded" end it with a message, and it
    // ends silently after the last round. A failed question counts as a round and is not shown; a merge
    // that cannot be written is shown in the message, and the watch goes on. Finishes when it ends.
    QFuture<void> pollPayment(std::shared_ptr<TaskCancellation> cancellation);
    // Hands the paid order's print file to the print partner, with the profile of the order's newest
    // record, else of the chosen offer, else defaultPrintProfile: the stage tells the progress, and the
    // order finishes once the file is sent or while the print is still being made (the session sends it
    // then); any other failure becomes the unsent stage with its text, until the file is recorded as sent
    // by some other delivery, which finishes the order. Outlives the payment page; a panel that goes
    // meanwhile leaves the delivery to the session. Finishes when it ends.
    QFuture<void> handOverPrintFile();
    // Ends the order: no stage, and the session's completion (the print, its frame, the chosen offer's
    // delivery window, and the order number and address of the checkout's newest record), then its
    // step to the order.
    void finishOrder();
    // Whether an order record is the current checkout's: its "checkout_id" (none unless a text) equals
    // the checkout's id (none without a checkout).
    [[nodiscard]] bool isCurrentCheckout(const JSON& record) const;
    // --- Order details and the checkout ---

    // The order summary's one line and the total, each amount in the offer's currency.
    struct Summary {
        QString label;
        QString amount;
        QString total;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    // "Framed artwork" for a frame that is not "none", else "Printed artwork".
    [[nodiscard]] QString packageTitle() const;
    // The paper's label in the paper system in use, in the poster's orientation.
    [[nodiscard]] QString sizeLabel() const;
    // The summary's line: the package and the paper's label, with "3 × " before it for several copies.
    [[nodiscard]] QString summaryLabel() const;
    // The summary, only while the chosen offer has an integer "price_cents".
    [[nodiscard]] std::optional<Summary> summary() const;
    // The chosen offer's "currency" when it is a text.
    [[nodiscard]] std::optional<QString> currency() const;
    // The receipt's e-mail field is shown: the gift code is not blank.
    [[nodiscard]] bool asksEmail() const;
    // The first thing that keeps the order from being paid, in the user's language; none once it can be
    // paid. Read afresh at every use: the address, its search, the prices, the gift code's receipt, the
    // terms and the approval.
    [[nodiscard]] std::optional<QString> disabledReason() const;
    // "Pay", and with a total "Pay" and the amount.
    [[nodiscard]] QString payTitle() const;
    // The approval box's sentence: the terms' own for "artwork_approval", else ours.
    [[nodiscard]] QString approvalLabel() const;

    // The checkout request for the accepted terms and the offer's quote, from the order as it is now.
    [[nodiscard]] CheckoutRequest checkoutRequest(const AcceptedContract& terms, const std::string& quoteID) const;
    // The pay button: unless a checkout is under way, the order is incomplete, the terms are not
    // accepted or no offer with a quote id is chosen (then nothing changes), asks the shop for a
    // checkout with a new idempotency key, remembers the address, records the new order and hands over
    // to the payment page, or, when the shop names none, to the paid path. Every failure ends in the
    // message with the stage cleared. The future finishes when the checkout has handed over or failed.
    QFuture<void> startCheckout();

signals:
    // The paper, the frame, the orientation or the preview may have changed.
    void printChanged();
    void showingSizesChanged();
    void copiesChanged();
    void countryChanged();
    // The address, the search text, the address's mode or the phone field.
    void addressChanged();
    // The notes, the gift code, the e-mail, their fields, the approval.
    void detailsChanged();
    // The quote, the chosen offer or the quote's error.
    void quoteChanged();
    void messageChanged();
    void stageChanged();
    void checkoutChanged();

private:
    template <typename Value>
    void publish(Value& member, Value value, void (PrintOrderPanel::*changed)());

    // Starts the quote task anew when the panel is on screen and the key differs from the running one's.
    void followQuoteKey();
    void startQuoteTask();
    void setQuoteState(std::optional<JSON> quote, std::optional<QString> error);
    void takeFound(const AddressLookup::Found& found);
    // The shop's answer to a started checkout (or its failure); `done` finishes once it is taken.
    void takeCheckoutAnswer(const QFuture<JSON>& answered, const CheckoutRequest& request, const JSON& offer,
                            const std::shared_ptr<QPromise<void>>& done);
    // Empties the search text without searching.
    void clearQuery();

    StudioSession& session_;
    std::function<void()> changeSize_;
    Package package_;
    FrameBinding framedFrame_;

    bool showingSizes_ = false;
    AddressLookup* lookup_;
    int copies_ = 1;
    QString country_;
    PrintOrderSheet::Address address_;
    QString query_;
    bool editingAddress_ = false;
    bool addressFields_ = false;
    bool supportNoteShown_ = false;
    QString instructions_;
    QString note_;
    QString giftCode_;
    QString email_;
    bool showNote_ = false;
    bool showGift_ = false;
    bool showPhone_ = false;
    bool approved_ = false;
    CheckoutConsentModel* contract_;
    std::optional<JSON> quote_;
    std::optional<QString> selectedOffer_;
    std::optional<QString> quoteError_;
    std::optional<QString> message_;
    std::optional<PrintOrderSheet::Stage> stage_;
    std::optional<Checkout> checkout_;

    bool onScreen_ = false;
    // The running quote task: its key and its cancellation.
    std::optional<QString> taskKey_;
    std::shared_ptr<TaskCancellation> quoteTask_;
    // Counts the quote requests: only the latest one's outcome is taken.
    std::uint64_t quoteGeneration_ = 0;

    // Paying and the hand-off.
    struct PaymentWatch;
    void askPaymentStatus(const std::shared_ptr<PaymentWatch>& watch);
    void pausePaymentWatch(const std::shared_ptr<PaymentWatch>& watch);
    [[nodiscard]] std::string printProfile() const;
    PrintFileHandOff handOff_;
    std::chrono::milliseconds pollPause_ = paymentPollPause;
    int pollRounds_ = paymentPollRounds;
};

template <typename KeyOf>
std::optional<QString> PrintOrderPanel::uniqueBest(std::span<const JSON> offers, KeyOf keyOf)
{
    if (offers.size() < 2)
        return std::nullopt;
    using Key = decltype(keyOf(offers.front()));
    std::vector<Key> keys;
    keys.reserve(offers.size());
    std::size_t best = 0;
    for (std::size_t index = 0; index < offers.size(); ++index) {
        keys.push_back(keyOf(offers[index]));
        // The first of the smallest stays: a later offer takes its place only when strictly smaller.
        if (keys[index] < keys[best])
            best = index;
    }
    std::size_t equal = 0;
    for (const Key& key : keys)
        if (key == keys[best])
            ++equal;
    if (equal != 1)
        return std::nullopt;
    return quoteID(offers[best]);
}

}  // namespace rirazovar
