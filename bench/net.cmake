# The network benchmarks talk to the loopback test peer of the net tests and
# share their lean peers.
foreach(target bench_net_roundtrip bench_net_burst)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/net/support/loopback_peer.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/support/net_bench.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
  endif()
endforeach()
