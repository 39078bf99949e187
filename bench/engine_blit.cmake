# The blitter's benchmark composes the same images with pixman for comparison.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(bench_engine_blit PRIVATE PkgConfig::PIXMAN)
