# A whole bout in the real program under Xvfb: the table server with three
# robots and the scripted hall, which starts the client; xdotool plays.
if(TARGET game_bout_x11_test)
  target_link_libraries(game_bout_x11_test PRIVATE engine_test_support)
  if(TARGET zorp AND TARGET zorphall AND TARGET tableserver AND TARGET fancalc)
    add_dependencies(game_bout_x11_test zorp zorphall tableserver fancalc)
    target_compile_definitions(game_bout_x11_test PRIVATE ZORP_CLIENT_PATH="$<TARGET_FILE:zorp>"
      ZORP_HALL_PATH="$<TARGET_FILE:zorphall>" ZORP_TABLESERVER_PATH="$<TARGET_FILE:tableserver>"
      ZORP_FANCALC_PATH="$<TARGET_FILE:fancalc>"
      ZORP_ARTEFACTS="${CMAKE_BINARY_DIR}/artefacts")
  endif()
endif()
zorp_x11_gtest(game game_bout_x11 game_bout_x11_test "BoutX11.*" TOOLS xdotool import SCREEN 1024x720)
if(TEST game_bout_x11)
  set_tests_properties(game_bout_x11 PROPERTIES TIMEOUT 420)
endif()
