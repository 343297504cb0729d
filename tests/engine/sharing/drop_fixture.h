#pragma once
// One upload link's key and ids, and the drop files its friends would upload, for the sharing tests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sharing/drop_format.h"
#include "engine/sharing/link_key.h"
#include "tests/support/drop_files.h"

namespace rirazovar::testing {

struct DropLinkFixture {
    LinkKey key = LinkKey::generate();
    DropId dropID = randomId();

    // A recipe for a file of this link; small chunks, so that a small content has several.
    [[nodiscard]] DropFileRecipe recipe(const DropId& fileID, std::int64_t chunkSize = 16) const
    {
        DropFileRecipe recipe;
        recipe.linkPublicKey = key.publicKeyX963();
        recipe.dropID = dropID;
        recipe.fileID = fileID;
        recipe.chunkSize = chunkSize;
        return recipe;
    }

    [[nodiscard]] std::string dropText() const { return idText(dropID); }
};

}  // namespace rirazovar::testing
