# A whole bout in the real program under Xvfb: the table server with three
# robots and the scripted hall, which starts the client; xdotool plays.
if(TARGET game_bout_x11_test AND TARGET real_program_support AND TARGET fancalc)
  target_link_libraries(game_bout_x11_test PRIVATE real_program_support)
  add_dependencies(game_bout_x11_test fancalc)
  target_compile_definitions(game_bout_x11_test PRIVATE ZORP_FANCALC_PATH="$<TARGET_FILE:fancalc>")
endif()
zorp_x11_gtest(game game_bout_x11 game_bout_x11_test "BoutX11.*" TOOLS xdotool import SCREEN 1024x720)
if(TEST game_bout_x11)
  set_tests_properties(game_bout_x11 PROPERTIES TIMEOUT 420)
endif()
