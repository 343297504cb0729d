#include "engine/print/composition_key.h"

#include "engine/composition/render_options.h"
#include "engine/core/sha256.h"

namespace rirazovar {

std::string compositionKey(const JSON& layout)
{
    // The members a print render reads, and only those: two layouts that print alike key alike, and a
    // change of anything the print shows gives a new key. The canonical text sorts the keys at every
    // depth, so neither the layout's member order nor the order of the members reaches the digest.
    return sha256Hex(Renderer::reproducedMembers(layout).pythonCanonicalText());
}

}  // namespace rirazovar
