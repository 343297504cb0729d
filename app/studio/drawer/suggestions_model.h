#pragma once
// The suggestions of tiles a friend's upload could replace, one model per replacement drawer: a page of
// six at a time from the project's suggestion index, the texts that say what the search is doing, and
// paging.
//
// Every load and every clear starts a new request and counts it; a request publishes only while it is
// still the latest, so the answer of a request that a newer one or a clear has superseded changes
// nothing. The index is asked off the GUI thread, by a worker that holds it (and the inputs the request
// read when it started) until it answers; while the index is still being built the request asks again
// every two seconds, waiting on the GUI thread, never in a sleeping thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/studio/studio_timers.h"
#include "engine/core/json.h"

namespace rirazovar {

class StudioSession;
class SuggestionIndex;

class SuggestionsModel : public QObject {
    Q_OBJECT
public:
    using Items = JSON::Array;

    Q_PROPERTY(std::string mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(Items items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(std::int64_t total READ total NOTIFY totalChanged)
    Q_PROPERTY(std::int64_t offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(std::string layoutID READ layoutID NOTIFY layoutIDChanged)

    // Suggestions on one page.
    static constexpr std::int64_t pageSize = 6;
    // Between two questions to an index that is still being built.
    static constexpr std::chrono::milliseconds pollInterval{2000};

    // What a request asks the index: read once when the request starts and kept while it polls.
    struct Query {
        std::shared_ptr<SuggestionIndex> index;
        JSON manifest;
        JSON layout;
        std::string incoming;
        std::string mode;
        std::int64_t offset = 0;
    };
    // One question to the index, on a worker thread: its answer, or what it throws.
    using Search = std::function<JSON(const Query& query)>;
    // The index's own suggestions for the query.
    [[nodiscard]] static Search indexSearch();

    explicit SuggestionsModel(QObject* parent = nullptr);
    ~SuggestionsModel() override;

    // The kind of suggestion asked for: "repeated" (repeated moments in the mosaic) or "similar"
    // (photos like the upload). Kept by clear().
    [[nodiscard]] const std::string& mode() const { return mode_; }
    void setMode(std::string mode);
    // The suggestion records of the page on show.
    [[nodiscard]] const Items& items() const { return items_; }
    // The text under the suggestions' mode picker.
    [[nodiscard]] const QString& status() const { return status_; }
    // True from the start of a request until an answer comes whose index is not busy, or it fails.
    [[nodiscard]] bool searching() const { return searching_; }
    // Suggestions over all pages, from the last answer.
    [[nodiscard]] std::int64_t total() const { return total_; }
    // The position of the first suggestion of the page on show.
    [[nodiscard]] std::int64_t offset() const { return offset_; }
    // The layout the last answer was ranked for; empty when it named none.
    [[nodiscard]] const std::string& layoutID() const { return layoutID_; }
    // Counts every load and every clear: a request may publish only while it is still the latest.
    [[nodiscard]] std::int64_t request() const { return request_; }

    // Asks for the page at offset (the first page when reset) of suggestions for the upload `incoming`
    // of the session, in the current mode.
    void load(StudioSession& session, const std::string& incoming, bool reset);
    // Stops whatever request runs and empties the model.
    void clear();
    // The next page, or the first after the last one.
    void showMore(StudioSession& session, const std::string& incoming);

    // The question to the index and the pause between questions, replaceable.
    Search search = indexSearch();
    TimerSource timers = singleShotTimers();

signals:
    void modeChanged();
    void itemsChanged();
    void statusChanged();
    void searchingChanged();
    void totalChanged();
    void offsetChanged();
    void layoutIDChanged();

private:
    // The latest request: its number, what it asks, and the session it reads the layout's count from.
    struct Request {
        std::int64_t number = 0;
        Query query;
        QPointer<StudioSession> session;
    };
    // What came back from one question: the answer, or the text of the failure.
    struct Outcome {
        std::optional<JSON> answer;
        QString error;
    };

    // Asks the index the latest request's question off the GUI thread; the outcome comes back by a
    // queued call, without the index: the worker lets go of it where it ran.
    void ask();
    void answered(std::int64_t number, const Outcome& outcome);

    template <typename Value>
    void publish(Value& member, Value value, void (SuggestionsModel::*changed)());

    std::string mode_ = "repeated";
    Items items_;
    QString status_;
    bool searching_ = false;
    std::int64_t total_ = 0;
    std::int64_t offset_ = 0;
    std::string layoutID_;
    std::int64_t request_ = 0;
    // The latest request while it may still ask; none once it has its answer or is cleared.
    std::optional<Request> asking_;
    // The pause before a busy index is asked again; it goes with the model.
    std::unique_ptr<PendingCall> pause_;
};

}  // namespace rirazovar
