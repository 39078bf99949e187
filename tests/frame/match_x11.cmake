# The match panel over the table in a real host window under Xvfb.
if(TARGET frame_match_panel_x11_test)
  target_link_libraries(frame_match_panel_x11_test PRIVATE engine_test_support)
  if(TARGET ui_test_support)
    target_link_libraries(frame_match_panel_x11_test PRIVATE ui_test_support)
  endif()
  if(TARGET skins)
    add_dependencies(frame_match_panel_x11_test skins)
  endif()
endif()
zorp_x11_gtest(frame frame_match_panel_x11 frame_match_panel_x11_test "MatchPanelX11.*" SCREEN 1024x720
  TOOLS xdotool import)
