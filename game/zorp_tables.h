// The two table-logic objects of the program (built during static
// initialisation, so the rules kit's tile callbacks are in place before any
// kit call): the one the table view asks and the one behind it. Only the
// declaration lives here: the rules' records and the session's share names.
#pragma once

class CZorpTable;

CZorpTable& ZorpTableLogic();
CZorpTable& ZorpViewTableLogic();
