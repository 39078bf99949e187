// The fuzz targets link the codec without the engine's file tools.
#include <cstddef>

int WriteWholeFile(const char*, const void*, size_t) { return 0; }
