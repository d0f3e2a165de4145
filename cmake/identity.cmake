# identity.cmake: who publishes this build, set once at configure time. A
# distributor names its own desktop ID, homepage and contact here
# (-DVURUREDU_DESKTOP_ID=..., ...), and the menu entry, the window's class,
# the icons, the AppStream metadata, the packages' fields and the copyright
# file all follow.
set(VURUREDU_DESKTOP_ID "org.example.vururedu" CACHE STRING
    "The desktop ID, reverse-DNS: the menu entry's and metadata's file name, the icon's name and the window's class")
set(VURUREDU_HOMEPAGE "https://example.org/vururedu/" CACHE STRING
    "Where the project is published, ending in a slash (the screenshots of the metadata lie there)")
set(VURUREDU_CONTACT "vururedu developers <vururedu@example.org>" CACHE STRING
    "The maintainer, as Name <address>")

if(NOT VURUREDU_DESKTOP_ID MATCHES
   "^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$")
  message(FATAL_ERROR "VURUREDU_DESKTOP_ID '${VURUREDU_DESKTOP_ID}' is no "
                      "reverse-DNS name such as org.example.vururedu")
endif()
if(NOT VURUREDU_HOMEPAGE MATCHES "^https?://[^ ]+/$")
  message(FATAL_ERROR "VURUREDU_HOMEPAGE '${VURUREDU_HOMEPAGE}' is no "
                      "http(s) address ending in a slash")
endif()
if(NOT VURUREDU_CONTACT MATCHES "^[^<>]+ <([^<> ]+@[^<> ]+)>$")
  message(FATAL_ERROR "VURUREDU_CONTACT '${VURUREDU_CONTACT}' is not of the "
                      "form Name <address>")
endif()
set(VURUREDU_CONTACT_ADDRESS "${CMAKE_MATCH_1}")
# The window display names its window's class after the menu entry.
add_compile_definitions(VURUREDU_DESKTOP_ID="${VURUREDU_DESKTOP_ID}")
