#pragma once
// The engine's design profiles, for the application's code. A profile's ideas are its member `slots`,
// which Qt defines as a keyword (a macro): the macro is set aside while the engine's header is read.
// Qt code includes this header instead of the engine's.
#pragma push_macro("slots")
#undef slots
#include "engine/composition/design_profiles.h"
#pragma pop_macro("slots")
