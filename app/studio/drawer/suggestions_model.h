#pragma once
// The suggestions of tiles a friend's upload could replace, one per replacement drawer.
//
// Comes with "Upload suggestions and the swap banner": the search of the project's suggestion index
// (a page of six, polling while the index is built), its status texts, paging and SuggestionsSection.
// Until then the model holds only what the drawer asks of it: a load for an upload starts a request,
// and clearing ends it, so that an answer of an earlier request is never published.
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

namespace rirazovar {

class StudioSession;

class SuggestionsModel : public QObject {
    Q_OBJECT
public:
    explicit SuggestionsModel(QObject* parent = nullptr);

    // True from the start of a request until its answer has come, or the request is cleared.
    [[nodiscard]] bool searching() const { return searching_; }
    // The text under the suggestions' mode picker.
    [[nodiscard]] const QString& status() const { return status_; }
    // The position of the first suggestion of the page on show.
    [[nodiscard]] std::int64_t offset() const { return offset_; }
    // Counts every load and every clear: a request may publish only while it is still the latest.
    [[nodiscard]] std::int64_t request() const { return request_; }

    // Asks for the page at offset (the first page when reset) of suggestions for the upload `incoming`.
    void load(StudioSession& session, const std::string& incoming, bool reset);
    // Stops whatever request runs and empties the model.
    void clear();

signals:
    void changed();

private:
    bool searching_ = false;
    QString status_;
    std::int64_t offset_ = 0;
    std::int64_t request_ = 0;
};

}  // namespace rirazovar
