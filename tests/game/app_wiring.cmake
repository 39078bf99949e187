# The application's hosts against the table server in-process (through a
# wrapper: the server's records and the application's share a name), with
# the mahjong side bar on the controls' headless engine.
if(TARGET game_app_wiring_test AND TARGET tableserver_lib AND TARGET net_test_support AND TARGET ui_test_support)
  target_sources(game_app_wiring_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/two_player_table.cpp)
  target_link_libraries(game_app_wiring_test PRIVATE tableserver_lib net_test_support ui_test_support)
endif()
