#pragma once
// Whether the desktop asks for less motion, as the maker's moving parts read it.
//
// Comes with "Poster canvas: the zoomable poster with its tiles, selection, sharp close-ups and zoom bar":
// ReducedMotion::shared() (app/look/reduced_motion.h), its isReduced() and its changed() signal. Until
// then there is always motion.
#include <QObject>
#include <functional>

namespace rirazovar {

[[nodiscard]] inline bool desktopReducesMotion() { return false; }

// Calls `call` at each change of the setting while `context` lives.
inline void followDesktopMotion(QObject* /*context*/, std::function<void()> /*call*/) {}

}  // namespace rirazovar
