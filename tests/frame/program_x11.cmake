# The program's own windows under Xvfb, started by the scripted hall: the
# wait dialog alone, and the window's minimise under a window manager
# (openbox), each on a screen of its own.
if(TARGET frame_program_window_x11_test)
  target_link_libraries(frame_program_window_x11_test PRIVATE engine_test_support)
  if(TARGET zorp AND TARGET zorphall)
    add_dependencies(frame_program_window_x11_test zorp zorphall)
    target_compile_definitions(frame_program_window_x11_test PRIVATE ZORP_CLIENT_PATH="$<TARGET_FILE:zorp>"
      ZORP_HALL_PATH="$<TARGET_FILE:zorphall>")
  endif()
endif()
zorp_x11_gtest(frame frame_wait_dialog_x11 frame_program_window_x11_test "ProgramWaitX11.*" SCREEN 1024x720
  TOOLS xdotool import)
zorp_x11_gtest(frame frame_window_manager_x11 frame_program_window_x11_test "ProgramWmX11.*" SCREEN 1024x720
  TOOLS xdotool xprop openbox)
