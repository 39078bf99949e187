# The game's frame and table view on the engine's headless window, with the
# skin and sound packs the build makes.
if(TARGET game_zorp_frame_test)
  target_link_libraries(game_zorp_frame_test PRIVATE engine_test_support)
  foreach(packs skins voicepacks)
    if(TARGET ${packs})
      add_dependencies(game_zorp_frame_test ${packs})
    endif()
  endforeach()
endif()
