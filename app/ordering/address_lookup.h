#pragma once
// The suggestions of the order form's address search: what is typed, with the delivery country's name
// appended, goes to an address search service, and its first five completions are published. Failures
// of the service are not shown: they empty the suggestions, and the next keystroke searches again.
// Without a service there is no search: the form takes the address in its fields.
//
// Lives on the GUI thread. Only the answer to the latest fragment is published; an answer to an
// earlier one that arrives later is dropped.
#include <QFuture>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/ordering/address_search.h"

namespace rirazovar {

class AddressLookup : public QObject {
    Q_OBJECT
public:
    using Completion = AddressSearch::Completion;

    // An address found for a completion: its lines, and its country as an upper-case region code (none
    // when the service gave none).
    struct Found {
        QString street;
        QString postalCode;
        QString city;
        QString state;
        std::optional<QString> country;

        friend bool operator==(const Found&, const Found&) = default;
    };

    // At most this many suggestions are published.
    static constexpr std::size_t shownResults = 5;
    // Fragments shorter than this (after trimming) are not sent.
    static constexpr qsizetype shortestQuery = 3;

    // `search` may be none: then nothing is ever searched.
    explicit AddressLookup(std::shared_ptr<AddressSearch> search, QObject* parent = nullptr);

    // Whether there is a service to search with.
    [[nodiscard]] bool canSearch() const { return search_ != nullptr; }

    // The suggestions, best first; at most five.
    [[nodiscard]] const std::vector<Completion>& results() const { return results_; }
    void clearResults();

    // Searches for the query (trimmed of spaces and tabs) in the country: fewer than three characters
    // empty the suggestions and stop the running search; otherwise the service is asked for the query,
    // ", " and the country's name in the user's locale (its code when the locale has none).
    void update(const QString& query, const QString& country);

    // The address the completion names; none when the service finds nothing, finds a place without a
    // postal address, fails, or is missing. Never fails. Finishes on the GUI thread.
    [[nodiscard]] QFuture<std::optional<Found>> resolve(const Completion& completion);

signals:
    void resultsChanged();

private:
    void setResults(std::vector<Completion> results);

    std::shared_ptr<AddressSearch> search_;
    std::vector<Completion> results_;
    // Counts the fragments sent (and the stops): an answer is published only for the latest.
    std::uint64_t generation_ = 0;
};

}  // namespace rirazovar
