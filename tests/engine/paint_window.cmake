# The paint module's window test on a real X display that xvfb-run provides.
if(TARGET engine_paint_window_test)
  find_program(ZORP_XVFB_RUN xvfb-run)
  if(ZORP_XVFB_RUN)
    add_test(NAME engine_paint_window_x11
      COMMAND ${ZORP_XVFB_RUN} -a -s "-screen 0 320x240x24"
        $<TARGET_FILE:engine_paint_window_test> --gtest_filter=PaintWindow.*)
    set_tests_properties(engine_paint_window_x11 PROPERTIES LABELS "engine;x11" TIMEOUT 120
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  endif()
endif()
