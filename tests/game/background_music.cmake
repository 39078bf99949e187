# The background music of the table view on the sounds the build makes.
if(TARGET game_background_music_test AND TARGET ui_test_support)
  target_link_libraries(game_background_music_test PRIVATE ui_test_support)
  foreach(dep skins voicepacks)
    if(TARGET ${dep})
      add_dependencies(game_background_music_test ${dep})
    endif()
  endforeach()
endif()
