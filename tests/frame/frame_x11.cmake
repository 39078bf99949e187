# The game frame's scene in a real host window under Xvfb, driven by
# xdotool, checked by screenshots; the screen is the desktop's work area the
# frame fits itself to.
if(TARGET frame_game_frame_x11_test)
  target_link_libraries(frame_game_frame_x11_test PRIVATE engine_test_support)
  if(TARGET ui_test_support)
    target_link_libraries(frame_game_frame_x11_test PRIVATE ui_test_support)
  endif()
  if(TARGET skins)
    add_dependencies(frame_game_frame_x11_test skins)
  endif()
endif()
zorp_x11_gtest(frame frame_game_frame_x11 frame_game_frame_x11_test "GameFrameX11.*:ProgramX11.*" SCREEN 1024x720
  TOOLS xdotool import)
# The program itself, started by the scripted hall.
if(TARGET frame_game_frame_x11_test AND TARGET real_program_support)
  target_link_libraries(frame_game_frame_x11_test PRIVATE real_program_support)
endif()
