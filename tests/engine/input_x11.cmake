# The input module under a real X server that xvfb-run provides: xdotool
# moves and clicks in the engine host window.
if(TARGET engine_input_x11_test)
  find_program(ZORP_XVFB_RUN xvfb-run)
  find_program(ZORP_XDOTOOL xdotool)
  if(ZORP_XVFB_RUN AND ZORP_XDOTOOL)
    add_test(NAME engine_input_x11
      COMMAND ${ZORP_XVFB_RUN} -a -s "-screen 0 320x240x24"
        $<TARGET_FILE:engine_input_x11_test> --gtest_filter=InputX11.*)
    set_tests_properties(engine_input_x11 PROPERTIES LABELS "engine;x11" TIMEOUT 120
      RESOURCE_LOCK xvfb FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  endif()
endif()
# A canvas's GBK text composed by the engine in a real window.
if(TARGET engine_canvas_x11_test)
  find_program(ZORP_XVFB_RUN xvfb-run)
  if(ZORP_XVFB_RUN)
    add_test(NAME engine_canvas_x11
      COMMAND ${ZORP_XVFB_RUN} -a -s "-screen 0 320x240x24"
        $<TARGET_FILE:engine_canvas_x11_test> --gtest_filter=CanvasX11.*)
    set_tests_properties(engine_canvas_x11 PROPERTIES LABELS "engine;x11" TIMEOUT 120
      RESOURCE_LOCK xvfb FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  endif()
endif()
