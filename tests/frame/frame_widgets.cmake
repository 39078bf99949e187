# The frame's widgets on the controls' headless engine.
if(TARGET frame_chat_widgets_test AND TARGET ui_test_support)
  target_link_libraries(frame_chat_widgets_test PRIVATE ui_test_support)
endif()
