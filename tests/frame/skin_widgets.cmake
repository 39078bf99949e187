# The frame's skinned widgets drawn from the packs the build makes: the
# controls' headless scene with the frame's pack loaded beside the common one.
if(TARGET frame_skin_widgets_test)
  target_link_libraries(frame_skin_widgets_test PRIVATE ui_test_support)
  target_compile_definitions(frame_skin_widgets_test PRIVATE ZORP_SKIN_DIR="${ZORP_SKIN_DIR}")
  if(TARGET skins)
    add_dependencies(frame_skin_widgets_test skins)
  endif()
endif()
