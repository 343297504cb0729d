#pragma once
// The small shared vocabulary of the print order screens, under the name they share: here the names of
// the print frames, which the framed poster preview and the order screens show.
#include <QString>

namespace rirazovar {

struct PrintOrderSheet {
    // The display name of a print frame id: "none", "black", "white" and "oak" in the user's language;
    // any other id unchanged.
    [[nodiscard]] static QString frameName(const QString& frame);
};

}  // namespace rirazovar
