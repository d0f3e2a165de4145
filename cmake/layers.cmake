# layers.cmake: the libraries of the stack, made from cmake/layers.txt.
#
# vururedu_library(NAME [sources...]) makes the folder's library: without
# sources, every *.cpp of the calling folder that is not a *_test.cpp. It
# links exactly the libraries that the table lets NAME use.
# vururedu_tests(files...) names the calling folder's tests for the one test
# binary.

file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt VURUREDU_LAYER_LINES
     REGEX "^[^#].*:")
set(VURUREDU_TEST_SOURCES "" CACHE INTERNAL "")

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
  set(files ${VURUREDU_TEST_SOURCES})
  foreach(f ${ARGN})
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(VURUREDU_TEST_SOURCES ${files} CACHE INTERNAL "")
endfunction()
