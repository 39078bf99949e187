# The side bar of the real program, started by the scripted hall against a
# table server in the test, driven by xdotool on a 1024 x 720 screen; and
# the amount inputs in a real host window.
if(TARGET frame_side_bar_x11_test)
  target_link_libraries(frame_side_bar_x11_test PRIVATE engine_test_support)
  if(TARGET ui_test_support)
    target_link_libraries(frame_side_bar_x11_test PRIVATE ui_test_support)
  endif()
  if(TARGET skins)
    add_dependencies(frame_side_bar_x11_test skins)
  endif()
endif()
zorp_x11_gtest(frame frame_side_bar_x11 frame_side_bar_x11_test "SideBarX11.*:AmountInputX11.*" SCREEN 1024x720
  TOOLS xdotool import)
if(TARGET frame_side_bar_x11_test AND TARGET real_program_support)
  target_link_libraries(frame_side_bar_x11_test PRIVATE real_program_support)
endif()
