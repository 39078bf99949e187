# The start-up's connect waits on a server too busy to accept: the network
# tests' full listener stands in for it, in process and for the real program.
foreach(test frame_connect_wait_test frame_program_window_x11_test)
  if(TARGET ${test} AND TARGET net_test_support)
    target_link_libraries(${test} PRIVATE net_test_support)
  endif()
endforeach()
