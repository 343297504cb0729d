#include "app/studio/drawer/suggestions_model.h"

#include "app/base/localized.h"

namespace rirazovar {

SuggestionsModel::SuggestionsModel(QObject* parent) : QObject(parent) {}

void SuggestionsModel::load(StudioSession& /*session*/, const std::string& /*incoming*/, bool reset)
{
    if (reset)
        offset_ = 0;
    ++request_;
    status_ = ui::localized("Finding visual matches in your mosaic…");
    searching_ = true;
    // Comes with "Upload suggestions and the swap banner": the search for this request, its answer
    // published while request_ still holds its number.
    emit changed();
}

void SuggestionsModel::clear()
{
    ++request_;
    status_.clear();
    searching_ = false;
    offset_ = 0;
    emit changed();
}

}  // namespace rirazovar
