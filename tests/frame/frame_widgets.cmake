# The frame's widgets on the controls' headless engine.
if(TARGET frame_chat_widgets_test AND TARGET ui_test_support)
  target_link_libraries(frame_chat_widgets_test PRIVATE ui_test_support)
endif()
# The safe box's steps against the table server in-process.
if(TARGET frame_safe_box_flow_test AND TARGET tableserver_lib)
  target_link_libraries(frame_safe_box_flow_test PRIVATE tableserver_lib)
endif()
if(TARGET frame_chat_box_test AND TARGET ui_test_support)
  target_link_libraries(frame_chat_box_test PRIVATE ui_test_support)
endif()
if(TARGET frame_face_panel_test AND TARGET ui_test_support)
  target_link_libraries(frame_face_panel_test PRIVATE ui_test_support)
endif()
