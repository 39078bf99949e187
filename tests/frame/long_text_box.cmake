# The forced-exit reason box on the controls' headless scene with the
# frame's pack the build draws.
if(TARGET frame_long_text_box_test)
  target_link_libraries(frame_long_text_box_test PRIVATE ui_test_support)
  target_compile_definitions(frame_long_text_box_test PRIVATE ZORP_SKIN_DIR="${ZORP_SKIN_DIR}")
  if(TARGET skins)
    add_dependencies(frame_long_text_box_test skins)
  endif()
endif()
