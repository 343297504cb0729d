#pragma once
// The desktop's settings live in show-support, shared with the player.
#include "show-support/desktop_settings.h"
