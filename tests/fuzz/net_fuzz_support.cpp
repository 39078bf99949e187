// The network fuzz targets keep the library's log quiet: no log files are
// written while inputs are tried.
#include "net/qmt_log.h"

void QmtLog(const char*, ...) {}
void QmtLogWrite(const char*) {}
