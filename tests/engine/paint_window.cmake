# The paint module's window tests on a real X display that xvfb-run provides.
# A skipped test fails here: under this entry a display must be there.
if(TARGET engine_paint_window_x11_test)
  find_program(ZORP_XVFB_RUN xvfb-run)
  if(ZORP_XVFB_RUN)
    add_test(NAME engine_paint_window_x11
      COMMAND ${ZORP_XVFB_RUN} -a -s "-screen 0 320x240x24"
        $<TARGET_FILE:engine_paint_window_x11_test> --gtest_filter=PaintWindow.*)
    set_tests_properties(engine_paint_window_x11 PROPERTIES LABELS "engine;x11" TIMEOUT 120
      RESOURCE_LOCK xvfb FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  else()
    add_test(NAME engine_paint_window_x11 COMMAND sh -c "echo 'xvfb-run (xvfb) missing'; exit 1")
    set_tests_properties(engine_paint_window_x11 PROPERTIES LABELS "engine;x11")
  endif()
endif()
