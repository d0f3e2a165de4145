// icon.h: the module's one icon, "ICON2" (a hard drive under a magnifier),
// which the resource directory lists.
#pragma once

#include "platform/resource.h"

extern const w16::IconResource icon2;
