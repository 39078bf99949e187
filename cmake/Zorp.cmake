# Shared build rules: warnings, the run-time text encoding and the per-folder targets.

# Every narrow string literal is compiled to GBK bytes (through GB18030, which
# encodes every GBK character the same way and also covers what library headers
# hold), the code page the program
# speaks at run time; u8"" literals stay UTF-8 for the file system and fonts.
# -Wno-restrict: GCC 12 reports false overlaps inside libstdc++'s string code
# at higher optimisation levels (its bug 105651), never in our own code.
function(zorp_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-restrict -fexec-charset=GB18030)
endfunction()

# zorp_library(name [DEPS ...] [PUBLIC_LIBS ...])
# A static library of every .cpp in the calling folder (not recursive).
function(zorp_library name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A folder whose first file has not landed yet still gives a library.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "namespace { [[maybe_unused]] int ${name}_empty; }\n")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS})
  zorp_flags(${name})
endfunction()

# zorp_test_folder(folder LIBS ...)
# Each tests/<folder>/*_test.cpp becomes its own executable, so one broken test
# file never stops the others from building. Helpers shared by a folder's
# tests live in tests/<folder>/support/*.cpp and are linked into each.
function(zorp_test_folder folder)
  cmake_parse_arguments(Z "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/support/*.cpp)
  set(support_lib "")
  if(support)
    add_library(${folder}_test_support STATIC ${support})
    target_link_libraries(${folder}_test_support PUBLIC ${Z_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${folder}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    zorp_flags(${folder}_test_support)
    set(support_lib ${folder}_test_support)
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${folder}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${support_lib} ${Z_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${exe} PRIVATE ZORP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZORP_BINARY_DIR="${PROJECT_BINARY_DIR}")
    zorp_flags(${exe})
    # Tests that need a display (*_x11_test.cpp) run only from their layer's
    # .cmake rules, under xvfb-run; without a display they would only skip.
    if(stem MATCHES "_x11_test$")
      continue()
    endif()
    # One variable only: this CMake splits a list-valued ENVIRONMENT into
    # separate arguments. The SDL drivers come from scripts/test, and the
    # window tests pick the dummy drivers themselves when none is set.
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder} TIMEOUT 300
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endforeach()
endfunction()

# zorp_x11_gtest(layer name target filter [SCREEN WxH] [TOOLS program...])
# Runs the cases of a display test program under xvfb-run. One X test runs at
# a time (xvfb-run -a picks its display number racily); the server never
# resets (it would when its last client leaves, and a program connecting in
# that moment, between two xdotool calls, is refused); a skipped case fails
# (a display is there by construction), and a missing tool fails the run
# rather than leaving the window unchecked.
function(zorp_x11_gtest layer name target filter)
  cmake_parse_arguments(Z "" "SCREEN" "TOOLS" ${ARGN})
  if(NOT Z_SCREEN)
    set(Z_SCREEN 320x240)
  endif()
  if(NOT TARGET ${target})
    return()
  endif()
  set(missing "")
  foreach(tool xvfb-run ${Z_TOOLS})
    string(MAKE_C_IDENTIFIER "ZORP_TOOL_${tool}" var)
    find_program(${var} ${tool})
    if(NOT ${var})
      list(APPEND missing ${tool})
    endif()
  endforeach()
  if(missing)
    add_test(NAME ${name} COMMAND sh -c "echo 'missing: ${missing}'; exit 1")
  else()
    add_test(NAME ${name}
      COMMAND ${ZORP_TOOL_xvfb_run} -a -s "-noreset -screen 0 ${Z_SCREEN}x24" $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb
      FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${layer};x11")
endfunction()
