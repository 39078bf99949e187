# The seat boards and the table's panels in the UI test scene, with the skin
# packs the build makes.
if(TARGET game_seat_boards_test AND TARGET ui_test_support)
  target_link_libraries(game_seat_boards_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_seat_boards_test skins)
  endif()
endif()
