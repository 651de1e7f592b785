#pragma once
// A release whose forms export holds one small data table many times over:
// each copy is the same form set over the same "Setup" variable, with one
// form "Settings" of one one-of question. Real releases hold a few tables;
// a hostile one as many as the export's 16-bit count allows.

#include <cstdint>
#include <vector>

namespace fixture {

// The forms export with `copies` copies of the table.
std::vector<std::uint8_t> repeatedTableExport(int copies);
// The map file around that export.
std::vector<std::uint8_t> repeatedTableMap(int copies);

}  // namespace fixture
