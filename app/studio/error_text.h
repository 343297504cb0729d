#pragma once
// The rule that turns a raw error text (the engine's, the shop service's, a network layer's) into the
// text the user is shown: no connection and time-outs in words of their own, anything long or technical
// as "Something went wrong.", a short plain message as it is. The network layers word their failures
// so that the first two tests find them ("offline", "not connected", "network connection", "timed out").
#include <QString>

namespace rirazovar {

class ErrorText {
public:
    // In order, the first that applies: the lower-cased text (full Unicode case mapping) contains
    // "offline", "not connected", "network connection" or "-1009": no internet connection; it contains
    // "timed out" or "-1001": the server took too long; the text has more than 140 characters (as a
    // reader counts them), or contains "Error" (so written) or "(": something went wrong; otherwise the
    // text itself. The messages are in the user's language.
    [[nodiscard]] static QString friendly(const QString& raw);

    static constexpr std::size_t longestShown = 140;
};

}  // namespace rirazovar
