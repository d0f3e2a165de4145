# layers.cmake: the libraries of the stack, made from cmake/layers.txt.
#
# vururedu_library(NAME [sources...]) makes the folder's library: without
# sources, every *.cpp of the calling folder that is not a *_test.cpp. It
# links exactly the libraries that the table lets NAME use.
# vururedu_tests() puts every *_test.cpp of the calling folder into the one
# test binary; vururedu_tests_left_out(REASON) names those of a folder that
# cannot be built here (the window display without SDL2). A test file that
# neither takes in fails the configure step (vururedu_check_tests).

file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt VURUREDU_LAYER_LINES
     REGEX "^[^#].*:")
set(VURUREDU_TEST_SOURCES "" CACHE INTERNAL "")
set(VURUREDU_TESTS_LEFT_OUT "" CACHE INTERNAL "")

function(vururedu_layer_uses name out)
  foreach(line ${VURUREDU_LAYER_LINES})
    string(REGEX MATCH "^([^ ]+) +([^ ]+) *:(.*)$" m "${line}")
    set(folder "${CMAKE_MATCH_1}")
    set(library "${CMAKE_MATCH_2}")
    set(uses "${CMAKE_MATCH_3}")
    if(library STREQUAL name)
      string(STRIP "${uses}" uses)
      separate_arguments(uses)
      set(${out} ${uses} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "layers.txt names no library ${name}")
endfunction()

# The platform's API headers: include paths only.
add_library(w16_api INTERFACE)
target_include_directories(w16_api INTERFACE ${CMAKE_SOURCE_DIR})

function(vururedu_library name)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  vururedu_layer_uses(${name} uses)
  target_link_libraries(${name} PUBLIC ${uses})
endfunction()

function(vururedu_tests)
  if(ARGN)
    message(FATAL_ERROR "vururedu_tests() takes the folder's *_test.cpp "
                        "itself; it names no files")
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(VURUREDU_TEST_SOURCES ${VURUREDU_TEST_SOURCES} ${files} CACHE INTERNAL "")
endfunction()

function(vururedu_tests_left_out reason)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(files)
    message(STATUS "tests of ${CMAKE_CURRENT_SOURCE_DIR} left out: ${reason}")
  endif()
  set(VURUREDU_TESTS_LEFT_OUT ${VURUREDU_TESTS_LEFT_OUT} ${files}
      CACHE INTERNAL "")
endfunction()

# Every *_test.cpp of the tree is in the test binary or left out with its
# reason; any other is a test that would never run.
function(vururedu_check_tests)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${CMAKE_SOURCE_DIR}/*_test.cpp)
  set(unbuilt "")
  foreach(f ${all})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    # Build trees inside the source tree hold no sources of ours.
    string(REGEX MATCH "^[^/]+" top "${rel}")
    if(EXISTS ${CMAKE_SOURCE_DIR}/${top}/CMakeCache.txt OR
       rel MATCHES "/CMakeFiles/" OR rel MATCHES "^\\.")
      continue()
    endif()
    if(NOT f IN_LIST VURUREDU_TEST_SOURCES AND
       NOT f IN_LIST VURUREDU_TESTS_LEFT_OUT)
      list(APPEND unbuilt ${rel})
    endif()
  endforeach()
  if(unbuilt)
    list(JOIN unbuilt ", " names)
    message(FATAL_ERROR "test files that no target builds: ${names} "
            "(a folder with tests calls vururedu_tests() in its "
            "CMakeLists.txt)")
  endif()
endfunction()

# Writes `out`: "LIBRARY PATH" for every static library of the table that
# this build makes, and w16_main's object files (platform/main.cpp, built
# into the program), for the test that holds their symbols to the table.
function(vururedu_library_list out)
  set(content "w16_main $<JOIN:$<TARGET_OBJECTS:vururedu>,\nw16_main >\n")
  foreach(line ${VURUREDU_LAYER_LINES})
    string(REGEX MATCH "^([^ ]+) +([^ ]+) *:" m "${line}")
    set(library "${CMAKE_MATCH_2}")
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        string(APPEND content "${library} $<TARGET_FILE:${library}>\n")
      endif()
    endif()
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT "${content}")
endfunction()
