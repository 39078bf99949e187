# The table's frames are drawn from the skin the build makes.
if(TARGET bench_game_table_frame)
  target_compile_definitions(bench_game_table_frame PRIVATE ZORP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(TARGET skins)
    add_dependencies(bench_game_table_frame skins)
  endif()
endif()
