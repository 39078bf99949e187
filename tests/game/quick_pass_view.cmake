# The game's table view at a quick-pass table of the table server in-process
# (through a wrapper: the server's records and the application's share a
# name), on the controls' headless engine with the real skin.
if(TARGET game_quick_pass_view_test AND TARGET tableserver_lib AND TARGET net_test_support AND TARGET ui_test_support)
  target_sources(game_quick_pass_view_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/robot_table.cpp)
  target_link_libraries(game_quick_pass_view_test PRIVATE tableserver_lib net_test_support ui_test_support)
  if(TARGET skins)
    add_dependencies(game_quick_pass_view_test skins)
  endif()
endif()
