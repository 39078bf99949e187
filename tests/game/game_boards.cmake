# The boards on the skin the build makes; the result board is compared with
# the fan calculator's output.
if(TARGET game_game_boards_test AND TARGET ui_test_support)
  target_link_libraries(game_game_boards_test PRIVATE ui_test_support)
  foreach(dep skins fancalc)
    if(TARGET ${dep})
      add_dependencies(game_game_boards_test ${dep})
    endif()
  endforeach()
endif()
