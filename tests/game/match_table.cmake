# The table view of a match on the UI test scene and the skins the build makes.
if(TARGET game_match_table_test AND TARGET ui_test_support)
  target_link_libraries(game_match_table_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_match_table_test skins)
  endif()
endif()
