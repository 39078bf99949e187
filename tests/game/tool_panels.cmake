# The table's tool panels in the game's view on the skin and sounds the build
# makes, with a real music module, and against the table server in-process.
if(TARGET game_tool_panels_test AND TARGET tableserver_lib AND TARGET net_test_support AND TARGET ui_test_support)
  target_sources(game_tool_panels_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server/robot_table.cpp)
  target_link_libraries(game_tool_panels_test PRIVATE tableserver_lib net_test_support ui_test_support)
  foreach(dep skins voicepacks)
    if(TARGET ${dep})
      add_dependencies(game_tool_panels_test ${dep})
    endif()
  endforeach()
endif()
