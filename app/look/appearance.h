#pragma once
// The appearance lives in show-support, shared with the player.
#include "show-support/appearance.h"
