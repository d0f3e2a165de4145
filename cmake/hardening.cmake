# hardening.cmake: every build is hardened as Debian builds its packages,
# and two builds of one commit give the same files.
#
# Hardening: position-independent executables, the stack protector for
# every function with an array or an address taken, the fortified libc
# calls where the compiler optimises (they need it), and a relocation
# table made read-only after immediate binding (full RELRO). The flags
# that a distributor passes in CMAKE_CXX_FLAGS and the linker flags come
# first on the command line; these follow them.
#
# Reproducibility: the paths of the source and build trees are written
# into no object (-ffile-prefix-map), and SOURCE_DATE_EPOCH, the time that
# the packages give their files, is the commit's time unless the
# environment sets it (packaging.cmake hands it to cpack).

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# Libraries linked into a shared module are made position-independent by
# their POSITION_INDEPENDENT_CODE property (-fPIC); every other object is
# compiled for a position-independent executable, and every executable is
# linked as one.
add_compile_options(
  "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>:-fPIE>")
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")

add_compile_options(-fstack-protector-strong)
# The fortified calls check sizes that only the optimiser knows; the
# sanitizers and the fuzzer check every access themselves, and glibc's
# checked calls would hide theirs.
if(NOT VURUREDU_SANITIZE AND NOT VURUREDU_FUZZ)
  set(vururedu_optimising_configs Release RelWithDebInfo MinSizeRel)
  if(CMAKE_CXX_FLAGS MATCHES "(^| )-O[1-3sgz]?( |$)" AND
     NOT CMAKE_CXX_FLAGS MATCHES "(^| )-O0( |$)")
    list(APPEND vururedu_optimising_configs Debug None)
  endif()
  string(REPLACE ";" "," vururedu_optimising_configs
                 "${vururedu_optimising_configs}")
  add_compile_options(
    "$<$<CONFIG:${vururedu_optimising_configs}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(VURUREDU_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  set(VURUREDU_SOURCE_DATE_EPOCH "")
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE VURUREDU_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  if(NOT VURUREDU_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # No history (a tarball of the tree): the day of the release 1.1.0.
    set(VURUREDU_SOURCE_DATE_EPOCH 1798934400)
  endif()
endif()
