#pragma once
// A service that completes typed address fragments and finds the postal address a completion names:
// what the order form's address search asks of a map search. The application ships none (no map
// search service is available on this desktop), and the form then takes addresses typed in its
// fields; tests give one of their own.
#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

namespace rirazovar {

class AddressSearch {
public:
    // One suggestion: its main line and the line under it (may be empty).
    struct Completion {
        QString title;
        QString subtitle;

        friend bool operator==(const Completion&, const Completion&) = default;
    };

    // The postal address of a found place, as the service writes it; the country is a region code in
    // whatever case the service uses, empty when it gives none.
    struct PostalAddress {
        QString street;
        QString postalCode;
        QString city;
        QString state;
        QString country;

        friend bool operator==(const PostalAddress&, const PostalAddress&) = default;
    };

    virtual ~AddressSearch() = default;

    // The completions of a fragment, best first, as many as the service gives; a failure of the
    // service is the future's exception. The future finishes on the GUI thread.
    [[nodiscard]] virtual QFuture<std::vector<Completion>> complete(const QString& fragment) = 0;
    // Stops the completion that runs, if any; its future may still finish.
    virtual void cancel() = 0;
    // The postal address of the first place found for the completion; none when nothing was found or the
    // place has no postal address; a failure is the future's exception.
    [[nodiscard]] virtual QFuture<std::optional<PostalAddress>> resolve(const Completion& completion) = 0;
};

}  // namespace rirazovar
