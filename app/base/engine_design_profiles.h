#pragma once
// The engine's design profiles for the application's sources. A profile has a member named "slots",
// which Qt's keyword macros would turn into nothing: the macro is set aside while the header is read.
#include <QObject>

#pragma push_macro("slots")
#undef slots
#include "engine/composition/design_profiles.h"
#pragma pop_macro("slots")
