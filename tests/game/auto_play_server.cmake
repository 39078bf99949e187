# The auto-play bouts are played against the table server in-process.
foreach(test game_auto_play_bouts_test)
  if(TARGET ${test} AND TARGET tableserver_lib AND TARGET net_test_support)
    target_link_libraries(${test} PRIVATE tableserver_lib net_test_support)
  endif()
endforeach()
