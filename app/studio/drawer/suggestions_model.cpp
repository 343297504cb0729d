#include "app/studio/drawer/suggestions_model.h"

#include <utility>

#include "app/base/localized.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/selection/suggestion_index.h"

namespace rirazovar {

namespace {

QString numberText(std::int64_t value) { return QString::number(value); }

// A member that must be an integer; 0 for anything else.
std::int64_t integerOrZero(const JSON& value, std::string_view key) { return integerMember(value, key).value_or(0); }

}  // namespace

SuggestionsModel::Search SuggestionsModel::indexSearch()
{
    return [](const Query& query) {
        return query.index->suggestions(query.manifest, query.layout, query.incoming, query.mode, query.offset);
    };
}

SuggestionsModel::SuggestionsModel(QObject* parent) : QObject(parent) {}

// A request still polling ends here: its pause goes with the model, and its answer finds no model.
SuggestionsModel::~SuggestionsModel() = default;

template <typename Value>
void SuggestionsModel::publish(Value& member, Value value, void (SuggestionsModel::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

void SuggestionsModel::setMode(std::string mode) { publish(mode_, std::move(mode), &SuggestionsModel::modeChanged); }

void SuggestionsModel::load(StudioSession& session, const std::string& incoming, bool reset)
{
    if (reset)
        publish(offset_, std::int64_t{0}, &SuggestionsModel::offsetChanged);
    const std::int64_t number = ++request_;
    publish(status_, ui::localized("Finding visual matches in your mosaic…"), &SuggestionsModel::statusChanged);
    publish(searching_, true, &SuggestionsModel::searchingChanged);
    publish(items_, Items{}, &SuggestionsModel::itemsChanged);
    // Whoever heard the changes above may have started another request already.
    if (number != request_)
        return;
    asking_ = Request{number, Query{session.suggestionIndex(), session.manifest(), session.layout(), incoming, mode_, offset_},
                      &session};
    ask();
}

void SuggestionsModel::clear()
{
    ++request_;
    asking_.reset();
    publish(items_, Items{}, &SuggestionsModel::itemsChanged);
    publish(status_, QString(), &SuggestionsModel::statusChanged);
    publish(searching_, false, &SuggestionsModel::searchingChanged);
    publish(total_, std::int64_t{0}, &SuggestionsModel::totalChanged);
    publish(offset_, std::int64_t{0}, &SuggestionsModel::offsetChanged);
}

void SuggestionsModel::showMore(StudioSession& session, const std::string& incoming)
{
    const std::int64_t next = offset_ + pageSize;
    publish(offset_, next >= total_ ? std::int64_t{0} : next, &SuggestionsModel::offsetChanged);
    load(session, incoming, false);
}

void SuggestionsModel::ask()
{
    session::inBackground([self = QPointer<SuggestionsModel>(this), search = search, query = asking_->query,
                           number = asking_->number] {
        Outcome outcome;
        if (const auto failure = session::failureOf([&] { outcome.answer = search(query); }))
            outcome.error = *failure;
        session::onGuiThread([self, number, outcome = std::move(outcome)] {
            if (self)
                self->answered(number, outcome);
        });
    });
}

void SuggestionsModel::answered(std::int64_t number, const Outcome& outcome)
{
    if (number != request_ || !asking_)
        return;
    if (!outcome.answer) {
        asking_.reset();
        publish(status_, outcome.error, &SuggestionsModel::statusChanged);
        publish(searching_, false, &SuggestionsModel::searchingChanged);
        return;
    }
    const JSON& answer = *outcome.answer;
    const JSON* indexMember = answer.find("index");
    const JSON index = indexMember != nullptr && indexMember->asObject() ? *indexMember : JSON::object();
    if (const JSON* busy = index.find("busy"); busy != nullptr && busy->asBool() == true) {
        publish(status_,
                ui::localized("Comparing local photos… %lld of %lld. You can continue reviewing while this finishes.",
                              {numberText(integerOrZero(index, "done")), numberText(integerOrZero(index, "total"))}),
                &SuggestionsModel::statusChanged);
        // The same question again after the pause, unless another request has started by then.
        pause_ = timers(pollInterval, [this, number] {
            if (number == request_ && asking_)
                ask();
        });
        return;
    }

    const Request request = *std::exchange(asking_, std::nullopt);
    publish(searching_, false, &SuggestionsModel::searchingChanged);
    if (const auto error = stringMember(answer, "error")) {
        publish(status_, QString::fromStdString(*error), &SuggestionsModel::statusChanged);
        return;
    }
    publish(layoutID_, stringMember(answer, "layout_id").value_or(std::string()), &SuggestionsModel::layoutIDChanged);
    const auto items = arrayMember(answer, "items");
    publish(items_, Items(items.begin(), items.end()), &SuggestionsModel::itemsChanged);
    publish(total_, integerOrZero(answer, "total"), &SuggestionsModel::totalChanged);

    QString status = request.query.mode == "repeated"
                         ? ui::localized("Look for repeated moments. Favorites and photos you kept are marked.")
                         : ui::localized("Closest visual matches to this upload. Similarity is a suggestion; you "
                                         "choose what to replace.");
    // Against the layout as it is now, which may have changed while the index answered.
    const std::int64_t analysed = integerOrZero(answer, "analysed");
    const std::int64_t count = request.session ? integerOrZero(request.session->layout(), "count") : 0;
    if (analysed < count)
        status += ' ' + ui::localizedCount("Analysed %lld of %lld photos.", static_cast<double>(count),
                                           {numberText(analysed), numberText(count)});
    publish(status_, std::move(status), &SuggestionsModel::statusChanged);
}

}  // namespace rirazovar
