# The own row's mouse handling in the table view: the UI test scene and the
# table skin the build makes.
if(TARGET game_own_row_mouse_test AND TARGET ui_test_support)
  target_link_libraries(game_own_row_mouse_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_own_row_mouse_test skins)
  endif()
endif()
