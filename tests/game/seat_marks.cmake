# The seat boards' marks in the game's table view, with the skin packs the
# build makes.
if(TARGET game_seat_marks_test AND TARGET ui_test_support)
  target_link_libraries(game_seat_marks_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(game_seat_marks_test skins)
  endif()
endif()
