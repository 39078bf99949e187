# The table view's scene uses the UI test scene and the table skin the build makes.
if(TARGET game_zorp_view_test AND TARGET ui_test_support)
  target_link_libraries(game_zorp_view_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_zorp_view_test skins)
  endif()
endif()
