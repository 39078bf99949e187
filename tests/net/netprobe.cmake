# The netprobe test runs the tool, so the tool must be built first.
if(TARGET net_netprobe_test AND TARGET netprobe)
  add_dependencies(net_netprobe_test netprobe)
  target_compile_definitions(net_netprobe_test PRIVATE NETPROBE_PATH="$<TARGET_FILE:netprobe>")
endif()
