# The connection tests talk to the table server in-process, and through the
# proxy daemons of the network tests.
foreach(test session_game_connection_test)
  if(TARGET ${test} AND TARGET tableserver_lib AND TARGET net_test_support)
    target_link_libraries(${test} PRIVATE tableserver_lib net_test_support)
  endif()
endforeach()
