# The connection tests talk to the table server in-process, and through the
# proxy daemons of the network tests.
foreach(test session_game_connection_test session_vqrep_tableserver_test)
  if(TARGET ${test} AND TARGET tableserver_lib AND TARGET net_test_support)
    target_link_libraries(${test} PRIVATE tableserver_lib net_test_support)
  endif()
endforeach()
# The replay test sees the server through a wrapper of its own.
if(TARGET session_vqrep_tableserver_test)
  target_sources(session_vqrep_tableserver_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/live_table.cpp)
endif()
# The session tests keep their files in a private home, as the engine's do.
if(TARGET session_test_support)
  target_link_libraries(session_test_support PUBLIC engine_test_support)
endif()
