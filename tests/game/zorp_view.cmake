# The table view's scene uses the UI test scene and the table skin the build makes.
if(TARGET game_zorp_view_test AND TARGET ui_test_support)
  target_link_libraries(game_zorp_view_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_zorp_view_test skins)
  endif()
endif()
# The replayed table: the view on the UI test scene, the bout from the table
# server in-process (through the session tests' wrapper), scratch folders.
if(TARGET game_replay_table_test AND TARGET ui_test_support AND TARGET tableserver_lib AND TARGET net_test_support)
  target_sources(game_replay_table_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/session/server/live_table.cpp)
  target_link_libraries(game_replay_table_test PRIVATE ui_test_support engine_test_support tableserver_lib
    net_test_support)
  if(TARGET skins)
    add_dependencies(game_replay_table_test skins)
  endif()
endif()
