# display_module_token.cmake: writes the build token of display modules
# (platform/display/common/display_module.h): the version and a digest of
# the headers whose types cross between the program and a module. Run by
# the build (cmake -P) with OUT, VERSION and HEADERS (a list); the file is
# rewritten only when its text changes, so nothing is rebuilt for nothing.
# Each header is named by its path in the source tree, so that two
# checkouts in different places give the same token (and the same module).
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(text "${VERSION}\n")
foreach(header ${HEADERS})
  file(READ ${header} content)
  file(RELATIVE_PATH name ${source_dir} ${header})
  string(APPEND text "${name}\n${content}")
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
