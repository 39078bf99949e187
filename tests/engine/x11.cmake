# The program on a real X display: xvfb-run gives it a server, the script
# screenshots the host window and checks the picture the engine shows.
if(TARGET zorp)
  set(_lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  find_program(ZORP_XVFB_RUN xvfb-run)
  find_program(ZORP_XDOTOOL xdotool)
  find_program(ZORP_IMPORT import)
  if(ZORP_XVFB_RUN AND ZORP_XDOTOOL AND ZORP_IMPORT)
    add_test(NAME engine_host_window_x11
      COMMAND ${ZORP_XVFB_RUN} -a -s "-noreset -screen 0 800x600x24"
        sh ${CMAKE_CURRENT_SOURCE_DIR}/engine/x11_window_check.sh $<TARGET_FILE:zorp>
        ${CMAKE_CURRENT_BINARY_DIR}/engine_host_window_x11)
    # xvfb-run -a picks its display number racily: one X test at a time.
    set_tests_properties(engine_host_window_x11 PROPERTIES LABELS "engine;x11" TIMEOUT 120
      RESOURCE_LOCK xvfb ENVIRONMENT "${_lsan};SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy")
  else()
    # Missing tools fail the run instead of leaving the window unchecked.
    add_test(NAME engine_host_window_x11
      COMMAND sh -c "echo 'xvfb-run, xdotool or import (xvfb, xdotool, imagemagick) missing'; exit 1")
    set_tests_properties(engine_host_window_x11 PROPERTIES LABELS "engine;x11")
  endif()
  # Without a display: the dummy video driver still runs the engine and closes.
  add_test(NAME engine_host_window_headless
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && ZORP_HOME=\"$1\" \"$0\" --seconds 0.3 --size 64x48 >\"$1/out.txt\" && cat \"$1/out.txt\" && grep -Eq 'zorp: [1-9][0-9]* engine frames' \"$1/out.txt\" && grep -q 'GameCore Start' \"$1/GameRun.log\""
      $<TARGET_FILE:zorp> ${CMAKE_CURRENT_BINARY_DIR}/engine_host_window_headless)
  set_tests_properties(engine_host_window_headless PROPERTIES LABELS "engine" TIMEOUT 60
    ENVIRONMENT "${_lsan};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
