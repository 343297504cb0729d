// The project's print orders: reading and merging the order records, following unsent orders with the
// shop, and delivering the print partner's PDF of a paid order.
#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "app/base/localized.h"
#include "app/base/print_order_sheet.h"
#include "app/base/qt_text.h"
#include "app/base/task_cancellation.h"
#include "app/session/outcome_waiters.h"
#include "app/session/print_orders.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/private_temporary.h"
#include "engine/core/random_key.h"
#include "engine/print/partner_pdf.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

using session::failureOf;

namespace {

constexpr const char* ordersFileName = "print-orders.json";
constexpr std::string_view copyFolderPrefix = "rirazovar-";

// The shop's calls, given at launch.
struct ShopCalls {
    StudioSession::CheckoutStatusCall checkoutStatus;
    StudioSession::PrintFileUpload uploadPrintPDF;
};

ShopCalls& shopCalls()
{
    static ShopCalls calls;
    return calls;
}

// Calls done(finished) on the GUI thread once the future has finished, whether it succeeded or failed.
// A future that was cancelled is handed on as a failed one.
template <typename T, typename Done>
void whenFinished(QFuture<T> future, Done done)
{
    auto* application = QCoreApplication::instance();
    auto handler = std::make_shared<Done>(std::move(done));
    static_cast<void>(future.then(application, [handler](QFuture<T> finished) { (*handler)(finished); })
                          .onCanceled(application, [handler] {
                              (*handler)(QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(
                                  EngineError(localized("Something went wrong.")))));
                          }));
}

bool isTrue(const JSON* value) { return value != nullptr && *value == JSON(true); }

// The finished future holds a failure.
bool failed(QFuture<void> finished)
{
    try {
        finished.waitForFinished();
    } catch (...) {
        return true;
    }
    return false;
}

// The reason of a failure to write, in the system's words.
std::string reasonOf(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code().message();
    return error.what();
}

[[noreturn]] void failToSave(const std::string& reason)
{
    throw EngineError(localized("The print order could not be saved.") + ' ' + reason);
}

// Renames from to to unless something is there already; errno tells why it did not.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without the flag: a second name that cannot replace anything, then the first goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Keeps an orders file that cannot be read beside the new one, never over one kept before:
// print-orders.unreadable-<local time>.json, with "-2", "-3" … when that name is taken.
void keepUnreadableOrders(const std::filesystem::path& file)
{
    const std::string stem = "print-orders.unreadable-" +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = stem + (attempt == 1 ? std::string() : '-' + std::to_string(attempt)) + ".json";
        if (renameWithoutReplacing(file, file.parent_path() / name))
            return;
        if (errno != EEXIST)
            failToSave(std::error_code(errno, std::generic_category()).message());
    }
    failToSave(std::error_code(EEXIST, std::generic_category()).message());
}

// Merges one record into the project's orders file. No order is lost: a file that is there but cannot
// be read is kept aside first, and nothing is written when that fails.
void writePrintOrder(const ProjectStore& store, const JSON& record)
{
    const auto file = store.data() / ordersFileName;
    auto orders = printOrdersOnFile(store.data());
    if (!orders) {
        keepUnreadableOrders(file);
        orders.emplace();
    }
    try {
        JSON(PrintOrderSheet::merged(std::move(*orders), record)).writePythonFile(file);
    } catch (const std::exception& error) {
        failToSave(reasonOf(error));
    }
}

// The order's file has been sent, as the orders file says now.
bool fileSent(const ProjectStore& store, const std::string& checkout)
{
    for (const JSON& order : readPrintOrders(store.data(), PrintOrderSequence::fileOrder)) {
        if (stringMember(order, "checkout_id") == checkout)
            return isTrue(order.find("file_sent"));
    }
    return false;
}

bool awaitsPrintFile(const JSON& answer)
{
    const JSON* order = answer.find("order");
    return stringMember(answer, "status") == "paid" && order != nullptr &&
           stringMember(*order, "status") == "awaiting_pdf";
}

// The shop's answer, when the request succeeded and the answer is about the checkout asked for: any
// other answer counts as a failed request.
std::optional<JSON> answerAbout(QFuture<JSON> answered, const std::string& checkout)
{
    try {
        JSON answer = answered.result();
        if (PrintOrderSheet::isAbout(answer, checkout))
            return answer;
    } catch (...) {
        // A failed request is asked again at the next refresh.
    }
    return std::nullopt;
}

}  // namespace

// One refresh: the unsent orders of the file as read at its start, newest first, and the next to ask about.
struct StudioSession::OrdersRefresh {
    std::shared_ptr<OutcomeWaiters> done;
    std::vector<std::pair<std::string, std::string>> orders;  // checkout id, print profile
    std::size_t next = 0;
};

// One delivery of a print file, which outlives the session that started it. Every caller of it (the
// order flow, a refresh, a second hand-off) hears its progress and gets its outcome.
struct StudioSession::Delivery {
    std::string checkout;
    std::string profile;
    std::vector<DeliveryStatus> statuses;
    std::optional<QString> said;  // the last progress line, for a caller that joins later
    ProjectStore store;
    OutcomeWaiters done;
    std::exception_ptr failure;

    [[nodiscard]] QFuture<void> join(DeliveryStatus status)
    {
        if (status && said)
            status(*said);
        if (status)
            statuses.push_back(std::move(status));
        return done.join();
    }
    void tell(const QString& text)
    {
        said = text;
        // A listener may make another caller join while it is told (a panel's "Try again" pressed as its
        // stage changes): the walk goes over the listeners of this moment, so the list may grow meanwhile.
        const std::vector<DeliveryStatus> listeners = statuses;
        for (const auto& status : listeners)
            status(text);
    }
    void end() { done.finish(failure); }
};

// --- The shop ---

void StudioSession::registerShop(CheckoutStatusCall checkoutStatus, PrintFileUpload uploadPrintPDF)
{
    shopCalls() = ShopCalls{std::move(checkoutStatus), std::move(uploadPrintPDF)};
}

// --- The records ---

JSON::Array StudioSession::printOrders() const
{
    JSON::Array listed;
    for (JSON& order : readPrintOrders(store_.data())) {
        const auto status = stringMember(order, "status");
        if (status == "paid" || status == "printing" || status == "shipped" || status == "delivered" ||
            order.find("order_status") != nullptr)
            listed.push_back(std::move(order));
    }
    return listed;
}

void StudioSession::recordPrintOrder(const JSON& record)
{
    writePrintOrder(store_, record);
    emit printOrdersChanged();
}

// --- Refreshing ---

QFuture<void> StudioSession::refreshPrintOrders()
{
    if (ordersRefreshing_) {
        if (!nextOrdersRefresh_)
            nextOrdersRefresh_ = std::make_shared<OutcomeWaiters>();
        return nextOrdersRefresh_->join();
    }
    auto done = std::make_shared<OutcomeWaiters>();
    QFuture<void> future = done->join();
    runOrdersRefresh(std::move(done));
    return future;
}

void StudioSession::runOrdersRefresh(std::shared_ptr<OutcomeWaiters> done)
{
    ordersRefreshing_ = true;
    auto refresh = std::make_shared<OrdersRefresh>();
    refresh->done = std::move(done);
    for (const JSON& order : readPrintOrders(store_.data())) {
        const auto checkout = stringMember(order, "checkout_id");
        const auto profile = stringMember(order, "pdf_profile");
        if (!isTrue(order.find("file_sent")) && checkout && profile)
            refresh->orders.emplace_back(*checkout, *profile);
    }
    followNextOrder(refresh);
}

void StudioSession::followNextOrder(const std::shared_ptr<OrdersRefresh>& refresh)
{
    if (refresh->next >= refresh->orders.size()) {
        endOrdersRefresh(refresh);
        return;
    }
    const auto [checkout, profile] = refresh->orders[refresh->next++];
    const auto& ask = shopCalls().checkoutStatus;
    QFuture<JSON> asked = ask ? ask(checkout, shopRequests())
                              : QtFuture::makeExceptionalFuture<JSON>(
                                    std::make_exception_ptr(EngineError(localized("Something went wrong."))));
    whenFinished(asked, [self = QPointer<StudioSession>(this), refresh, checkout, profile](QFuture<JSON> answered) {
        if (!self) {
            refresh->done->finish();
            return;
        }
        const auto answer = answerAbout(answered, checkout);
        // A merge that cannot be written is passed over like a failed request: without its record the
        // order must not be delivered, or the next refresh would deliver it again.
        if (!answer || failureOf([&] { self->recordPrintOrder(PrintOrderSheet::orderUpdate(*answer)); })) {
            self->followNextOrder(refresh);
            return;
        }
        // An order flow may have sent the file while the shop was asked: the delivery then sends nothing.
        if (!awaitsPrintFile(*answer)) {
            self->followNextOrder(refresh);
            return;
        }
        self->deliverForRefresh(refresh, checkout, profile, true);
    });
}

void StudioSession::deliverForRefresh(const std::shared_ptr<OrdersRefresh>& refresh, const std::string& checkout,
                                      const std::string& profile, bool mayTryAgain)
{
    // A delivery of the order may be under way already (the order flow's, right after payment): the
    // refresh waits for it rather than send the file twice at once. That delivery took the poster and
    // print of its start; when it fails, the refresh makes its own attempt with those of now, which
    // starts the print of a poster changed meanwhile. Dropped instead, the order would wait for the
    // studio to be shown again, with no print on its way whose completion brings a refresh.
    const bool joined = deliveries_.contains(checkout);
    whenFinished(sendPrintFile(checkout, profile), [self = QPointer<StudioSession>(this), refresh, checkout, profile,
                                                    again = joined && mayTryAgain](QFuture<void> delivered) {
        if (!self) {
            refresh->done->finish();
            return;
        }
        // A file sent meanwhile by another delivery makes this attempt send nothing.
        if (again && failed(delivered)) {
            self->deliverForRefresh(refresh, checkout, profile, false);
            return;
        }
        // Whatever the refresh's own delivery ended with (PrintStillPreparing included) is the order
        // flow's or the next refresh's to see; this one goes on.
        self->followNextOrder(refresh);
    });
}

void StudioSession::endOrdersRefresh(const std::shared_ptr<OrdersRefresh>& refresh)
{
    ordersRefreshing_ = false;
    refresh->done->finish();
    if (auto next = std::exchange(nextOrdersRefresh_, nullptr))
        runOrdersRefresh(std::move(next));
}

// --- Delivering the print file ---

bool StudioSession::printFileSent(const std::string& checkout) const { return fileSent(store_, checkout); }

QFuture<void> StudioSession::sendPrintFile(const std::string& checkout, const std::string& profile,
                                           DeliveryStatus status)
{
    // A file that has reached the partner is never sent again, whichever delivery sent it: the order
    // flow's "Try again" after the refresh's own attempt succeeded finds its order done.
    if (fileSent(store_, checkout))
        return QtFuture::makeReadyFuture();
    if (const auto running = deliveries_.find(checkout); running != deliveries_.end())
        return running->second->join(std::move(status));
    if (!localURL(memberOrNull(layout_, "print"))) {
        // The file goes once the print is made, or once a print of this poster made already is named in
        // its layout: the refresh that follows either delivers it.
        if (!printJobBusy(printJob_))
            prepareFullResolutionPrint();
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(PrintStillPreparing()));
    }
    auto delivery = std::make_shared<Delivery>(Delivery{checkout, profile, {}, {}, store_, {}, {}});
    QFuture<void> future = delivery->join(std::move(status));
    deliveries_.emplace(checkout, delivery);
    whenFinished(exportPartnerPDF(profile), [self = QPointer<StudioSession>(this), delivery](QFuture<std::filesystem::path> exported) {
        try {
            const std::filesystem::path pdf = exported.result();
            if (!self)
                throw EngineError(localized("The project was closed before the print file was sent."));
            self->deliverFile(delivery, pdf);
        } catch (...) {
            delivery->failure = std::current_exception();
            finishDelivery(self, delivery);
        }
    });
    return future;
}

void StudioSession::deliverFile(const std::shared_ptr<Delivery>& delivery, const std::filesystem::path& pdf)
{
    delivery->tell(ui::localized("Sending the print file to our print partner…"));
    const std::filesystem::path copy = temporaryCopy(pdf);
    const auto& upload = shopCalls().uploadPrintPDF;
    QFuture<void> uploaded =
        upload ? upload(copy, delivery->checkout, delivery->profile, shopRequests())
               : QtFuture::makeExceptionalFuture<void>(
                     std::make_exception_ptr(EngineError(localized("Something went wrong."))));
    whenFinished(uploaded, [self = QPointer<StudioSession>(this), delivery, copy](QFuture<void> finished) {
        removeTemporaryCopy(copy);
        try {
            finished.waitForFinished();
        } catch (...) {
            delivery->failure = std::current_exception();
            finishDelivery(self, delivery);
            return;
        }
        // The file has reached the partner: it is marked sent before anything else, also when the
        // session is gone meanwhile, so that no refresh sends it again.
        const JSON sent = JSON::object({{"checkout_id", delivery->checkout}, {"file_sent", true}});
        if (!self) {
            static_cast<void>(failureOf([&] { writePrintOrder(delivery->store, sent); }));
            delivery->end();
            return;
        }
        if (auto failure = failureOf([&] { self->recordPrintOrder(sent); }))
            self->setNotice(Notice{*failure, true});
        if (self->notify) {
            const QString name = qtext(stringMember(Engine::showTexts(self->settings_), "name").value_or(""));
            self->notify(MacNotifications::printOnItsWay(name, qtext(delivery->checkout)));
        }
        const auto& ask = shopCalls().checkoutStatus;
        if (!ask) {
            finishDelivery(self, delivery);
            return;
        }
        whenFinished(ask(delivery->checkout, self->shopRequests()), [self, delivery](QFuture<JSON> answered) {
            // After the upload a failing request, or a merge that cannot be written, changes nothing.
            if (const auto answer = answerAbout(answered, delivery->checkout); answer && self)
                static_cast<void>(failureOf([&] { self->recordPrintOrder(PrintOrderSheet::orderUpdate(*answer)); }));
            finishDelivery(self, delivery);
        });
    });
}

void StudioSession::finishDelivery(const QPointer<StudioSession>& session, const std::shared_ptr<Delivery>& delivery)
{
    if (session)
        session->deliveries_.erase(delivery->checkout);
    delivery->end();
}

// --- The partner PDF and its upload copy ---

StudioSession::PartnerExport StudioSession::partnerPDFExport()
{
    return [](const JSON& layout, const std::filesystem::path& output, const JSON& settings, const std::string& profile) {
        return PartnerPDF::exportPDF(layout, output, settings, profile, [](const std::string&) {});
    };
}

QThreadPool& StudioSession::outputsQueue()
{
    // Kept for the life of the process: an export may still run as the application ends.
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("com.tarnwhistle.rirazovar.outputs"));
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *queue;
}

QFuture<std::filesystem::path> StudioSession::exportPartnerPDF(const std::string& profile)
{
    if (!localURL(memberOrNull(layout_, "print")))
        return QtFuture::makeExceptionalFuture<std::filesystem::path>(std::make_exception_ptr(
            EngineError(localized("Prepare the full-resolution print first, then export the printer PDF."))));
    return QtConcurrent::run(&outputsQueue(), [store = store_, profile, exportPDF = exportPartner](
                                                  QPromise<std::filesystem::path>& promise) {
        try {
            const JSON layout = JSON::parseFile(store.output() / "current.json");
            const JSON settings = store.loadSettings(std::nullopt);
            const JSON report = exportPDF(layout, store.output(), settings, profile);
            const auto file = localURL(store, JSON(stringMember(report, "partner_pdf").value_or("")));
            if (!file)
                throw EngineError(localized("The print file could not be written."));
            promise.addResult(*file);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

std::filesystem::path StudioSession::temporaryCopy(const std::filesystem::path& file)
{
    const std::filesystem::path folder = privateTemporaryFolder() / (std::string(copyFolderPrefix) + randomUUID());
    // A new folder of the user's alone; mkdir fails rather than take one that is there.
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw std::filesystem::filesystem_error("cannot make the upload folder", folder,
                                                std::error_code(errno, std::generic_category()));
    const std::filesystem::path copy = folder / file.filename();
    try {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        std::filesystem::copy_file(file, copy);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    return copy;
}

void StudioSession::removeTemporaryCopy(const std::filesystem::path& copy)
{
    // Only the folder a copy was made in: never a folder some other path happens to lie in.
    const std::filesystem::path folder = copy.parent_path();
    const std::string name = folder.filename().string();
    if (!name.starts_with(copyFolderPrefix) || !looksLikeUUID(std::string_view(name).substr(copyFolderPrefix.size())))
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const std::shared_ptr<TaskCancellation>& StudioSession::shopRequests()
{
    if (!shopRequests_)
        shopRequests_ = std::make_shared<TaskCancellation>();
    return shopRequests_;
}

}  // namespace rirazovar
