# The own hand in the real program under Xvfb: the table server with three
# robots and the scripted hall, which starts the client; xdotool drags,
# presses and clicks.
if(TARGET game_hand_x11_test AND TARGET real_program_support)
  target_link_libraries(game_hand_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_hand_x11 game_hand_x11_test "HandX11.*" TOOLS xdotool import SCREEN 1024x720)
if(TEST game_hand_x11)
  set_tests_properties(game_hand_x11 PROPERTIES TIMEOUT 300)
endif()
