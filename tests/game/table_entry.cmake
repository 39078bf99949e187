# The game's table view entered and started on the UI test scene with the
# table skin the build makes.
if(TARGET game_table_entry_test AND TARGET ui_test_support)
  target_link_libraries(game_table_entry_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_table_entry_test skins)
  endif()
endif()
