// The program's two table-logic objects. The client never plays through
// them, but constructing them installs the rules kit's tile callbacks
// before any kit call, so they are built during static initialisation.
#include "game/zorp_tables.h"
#include "rules/zorp_table.h"

namespace {
CZorpTable g_tableLogic;
CZorpTable g_viewTableLogic;
}  // namespace

CZorpTable& ZorpTableLogic() { return g_tableLogic; }
CZorpTable& ZorpViewTableLogic() { return g_viewTableLogic; }
