# The replay panel's test runs on the controls' headless scene with the
# replay pack the build draws.
if(TARGET frame_vqrep_panel_test AND TARGET ui_test_support)
  target_link_libraries(frame_vqrep_panel_test PRIVATE ui_test_support)
  if(TARGET skins)
    add_dependencies(frame_vqrep_panel_test skins)
  endif()
endif()
