// input_events.h: the hardware input events that every display with input
// hands USER, made in one way.
#pragma once

#include "platform/user/display.h"

namespace w16 {

inline InputEvent key_event(WPARAM vk, bool shift) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.vk = vk;
  event.shift = shift;
  return event;
}

// A left press and release at screen position `at`.
inline InputEvent click_event(POINT at) {
  InputEvent event;
  event.kind = InputEvent::Kind::Click;
  event.at = at;
  return event;
}

// The left button pressed at screen position `at`, and held.
inline InputEvent press_event(POINT at) {
  InputEvent event;
  event.kind = InputEvent::Kind::Press;
  event.at = at;
  return event;
}

inline InputEvent input_event(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

}  // namespace w16
