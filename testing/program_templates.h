// program_templates.h: the program's own dialog templates by name, for the
// display tests that lay them out and draw them.
#pragma once

#include <gtest/gtest.h>

#include "platform/resource.h"

namespace w16 {

// The template called `name`; a test failure (and the first template, so
// the test can go on) when the program has none of that name.
inline const DialogTemplate& program_template(const char* name) {
  const DialogTemplate* found = find_dialog(module_resources, name);
  if (found) return *found;
  ADD_FAILURE() << "no template " << name;
  return *module_resources.dialogs[0];
}

}  // namespace w16
