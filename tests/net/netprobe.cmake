# The tests that run netprobe need the tool built first.
if(TARGET netprobe)
  foreach(test net_netprobe_test net_proxy_netprobe_test)
    if(TARGET ${test})
      add_dependencies(${test} netprobe)
      target_compile_definitions(${test} PRIVATE NETPROBE_PATH="$<TARGET_FILE:netprobe>")
    endif()
  endforeach()
endif()
