# The table's tool panels in the real program under Xvfb: the table server
# with three robots and the scripted hall, which starts the client; xdotool
# clicks and drags.
if(TARGET game_tools_x11_test AND TARGET real_program_support)
  target_link_libraries(game_tools_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_tools_x11 game_tools_x11_test "ToolsX11.*" TOOLS xdotool import SCREEN 1024x720)
if(TEST game_tools_x11)
  set_tests_properties(game_tools_x11 PROPERTIES TIMEOUT 300)
endif()
