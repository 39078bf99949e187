# The session benchmarks run against the table server in-process.
if(TARGET bench_session_roundtrip AND TARGET tableserver_lib)
  target_link_libraries(bench_session_roundtrip PRIVATE tableserver_lib)
endif()
