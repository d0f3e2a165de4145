// messages.h: the program's own window messages.
#pragma once

#include "platform/win16.h"

constexpr UINT WM_DRAW3D = WM_USER + 100;      // 0x464
constexpr UINT WM_BUILDDONE = WM_USER + 150;   // 0x496
constexpr UINT WM_BUILDSTART = WM_USER + 200;  // 0x4C8
