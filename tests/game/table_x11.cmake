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
