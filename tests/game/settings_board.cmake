# The settings board on the skin the build makes.
if(TARGET game_settings_board_test AND TARGET ui_test_support)
  target_link_libraries(game_settings_board_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_settings_board_test skins)
  endif()
endif()
