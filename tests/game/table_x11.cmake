# The table's tiles in a real host window under Xvfb, drawn from the skin the
# build makes, checked against golden pictures.
if(TARGET game_table_x11_test)
  target_link_libraries(game_table_x11_test PRIVATE engine_test_support)
  if(TARGET ui_test_support)
    target_link_libraries(game_table_x11_test PRIVATE ui_test_support)
  endif()
  if(TARGET skins)
    add_dependencies(game_table_x11_test skins)
  endif()
endif()
zorp_x11_gtest(game game_table_x11 game_table_x11_test "TableX11.*" TOOLS import SCREEN 800x600)
# The program records a bout and plays the file back (scripted hall, table
# server, two program runs).
if(TARGET game_replay_x11_test AND TARGET real_program_support)
  target_link_libraries(game_replay_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_replay_x11 game_replay_x11_test "ReplayProgramX11.*" TOOLS xdotool import SCREEN 1024x720)
# A whole match with the program (scripted hall in match mode, the table server's match).
if(TARGET game_match_x11_test AND TARGET real_program_support)
  target_link_libraries(game_match_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_match_x11 game_match_x11_test "MatchProgramX11.*" TOOLS xdotool import SCREEN 1024x720)
# The match list bar through a match of slower robots: a case of its own.
zorp_x11_gtest(game game_match_list_x11 game_match_x11_test "MatchListBarX11.*" TOOLS xdotool import SCREEN 1024x720)
# The replay panel's open button through the desktop's open-file dialog (the
# program alone, two replays the test records).
if(TARGET game_replay_choose_x11_test AND TARGET real_program_support)
  target_link_libraries(game_replay_choose_x11_test PRIVATE real_program_support)
endif()
zorp_x11_gtest(game game_replay_choose_x11 game_replay_choose_x11_test "ReplayChooseX11.*" TOOLS xdotool SCREEN 1024x720)
