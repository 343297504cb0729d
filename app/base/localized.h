#pragma once
// The user texts as Qt text live in show-support, shared with the player.
#include "show-support/localized.h"
