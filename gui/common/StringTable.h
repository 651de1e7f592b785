#pragma once
// The GUI's string table: every text the program shows by resource id.

#include <QString>
#include <vector>

namespace qrn::gui {

// The text of a string resource; empty for an id the table does not hold.
QString loadString(int id);
bool hasString(int id);
// Every id in the table, ascending.
std::vector<int> stringIds();

}  // namespace qrn::gui
