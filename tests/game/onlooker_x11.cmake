# An onlooker of a robot table in the real program under Xvfb: the table
# server with four robots and the scripted hall, which starts the client as
# the onlooker of chair 0, and a player of ours with an onlooker of its own;
# xdotool asks to see the tiles and answers.
if(TARGET game_onlooker_x11_test AND TARGET real_program_support)
  target_link_libraries(game_onlooker_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_onlooker_x11 game_onlooker_x11_test "OnlookerX11.*" TOOLS xdotool import SCREEN 1024x720)
