# display_module_token.cmake: writes the build token of display modules
# (platform/display/common/display_module.h): the version and a digest of
# the headers whose types cross between the program and a module. Run by
# the build (cmake -P) with OUT, VERSION and HEADERS (a list); the file is
# rewritten only when its text changes, so nothing is rebuilt for nothing.
set(text "${VERSION}\n")
foreach(header ${HEADERS})
  file(READ ${header} content)
  string(APPEND text "${header}\n${content}")
endforeach()
string(SHA256 digest "${text}")
string(SUBSTRING ${digest} 0 16 digest)
set(token "${VERSION}-${digest}")
set(header_text "// display_module_token.h: made by the build; see
// platform/display/common/display_module.h.
#pragma once

namespace w16 {

inline constexpr char kDisplayModuleVersion[] = \"${VERSION}\";

}  // namespace w16

#define VURUREDU_DISPLAY_MODULE_BUILD \"${token}\"
")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL header_text)
  file(WRITE ${OUT} "${header_text}")
endif()
