#include "app/ordering/address_lookup.h"

#include <algorithm>
#include <utility>

#include "app/ordering/delivery_countries.h"
#include "app/ordering/typed_entry.h"

namespace rirazovar {

AddressLookup::AddressLookup(std::shared_ptr<AddressSearch> search, QObject* parent)
    : QObject(parent), search_(std::move(search))
{
}

void AddressLookup::clearResults() { setResults({}); }

void AddressLookup::update(const QString& query, const QString& country)
{
    const QString trimmed = trimmedEntry(query);
    const std::uint64_t generation = ++generation_;
    if (trimmed.size() < shortestQuery) {
        setResults({});
        if (search_)
            search_->cancel();
        return;
    }
    if (!search_)
        return;
    const QString fragment = trimmed + QStringLiteral(", ") + regionName(country).value_or(country);
    search_->complete(fragment).then(this, [this, generation](QFuture<std::vector<Completion>> done) {
        if (generation != generation_)
            return;
        std::vector<Completion> results;
        try {
            results = done.result();
        } catch (...) {
            // A failed search shows no suggestions and no message: typing again searches again.
            setResults({});
            return;
        }
        results.resize(std::min(results.size(), shownResults));
        setResults(std::move(results));
    });
}

QFuture<std::optional<AddressLookup::Found>> AddressLookup::resolve(const Completion& completion)
{
    if (!search_)
        return QtFuture::makeReadyFuture(std::optional<Found>());
    return search_->resolve(completion).then(
        this, [](QFuture<std::optional<AddressSearch::PostalAddress>> done) -> std::optional<Found> {
            std::optional<AddressSearch::PostalAddress> postal;
            try {
                postal = done.result();
            } catch (...) {
                return std::nullopt;  // a failed look-up changes nothing and says nothing
            }
            if (!postal)
                return std::nullopt;
            std::optional<QString> country;
            if (!postal->country.isEmpty())
                country = postal->country.toUpper();
            return Found{postal->street, postal->postalCode, postal->city, postal->state, country};
        });
}

void AddressLookup::setResults(std::vector<Completion> results)
{
    if (results == results_)
        return;
    results_ = std::move(results);
    emit resultsChanged();
}

}  // namespace rirazovar
