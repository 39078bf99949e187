# The program's own windows under Xvfb, started by the scripted hall: the
# wait dialog alone, and the window's minimise under a window manager
# (openbox), each on a screen of its own.
if(TARGET frame_program_window_x11_test)
  target_link_libraries(frame_program_window_x11_test PRIVATE engine_test_support)
  if(TARGET real_program_support)
    target_link_libraries(frame_program_window_x11_test PRIVATE real_program_support)
  endif()
endif()
zorp_x11_gtest(frame frame_wait_dialog_x11 frame_program_window_x11_test "ProgramWaitX11.*" SCREEN 1024x720
  TOOLS xdotool import)
zorp_x11_gtest(frame frame_window_manager_x11 frame_program_window_x11_test "ProgramWmX11.*" SCREEN 1024x720
  TOOLS xdotool xprop openbox)
