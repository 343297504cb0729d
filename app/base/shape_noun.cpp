#include "app/base/shape_noun.h"

#include "app/base/localized.h"

namespace rirazovar {

QString localizedNoun(const Shapes::Shape& shape)
{
    // For translators: the Christmas tree shape, the heart shape and the star shape.
    if (shape.id == "tree")
        return ui::localized("tree");
    if (shape.id == "heart")
        return ui::localized("heart");
    if (shape.id == "star")
        return ui::localized("star");
    return QString::fromUtf8(shape.noun.data(), static_cast<qsizetype>(shape.noun.size()));
}

}  // namespace rirazovar
