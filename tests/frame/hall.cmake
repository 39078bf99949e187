# Frame tests drive the client through the scripted hall; the process tests
# start the real program.
foreach(test frame_hall_client_test frame_frame_wnd_test)
  if(TARGET ${test} AND TARGET hall_script)
    target_link_libraries(${test} PRIVATE hall_script)
  endif()
endforeach()
if(TARGET frame_hall_client_test AND TARGET zorp)
  add_dependencies(frame_hall_client_test zorp)
  target_compile_definitions(frame_hall_client_test PRIVATE ZORP_CLIENT_PATH="$<TARGET_FILE:zorp>")
endif()
