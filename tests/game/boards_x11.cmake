# The result and settings boards in a real host window under Xvfb, drawn
# from the skin the build makes, checked against golden pictures.
if(TARGET game_boards_x11_test)
  target_link_libraries(game_boards_x11_test PRIVATE engine_test_support)
  if(TARGET skins)
    add_dependencies(game_boards_x11_test skins)
  endif()
endif()
zorp_x11_gtest(game game_boards_x11 game_boards_x11_test "BoardsX11.*" TOOLS import SCREEN 800x600)
