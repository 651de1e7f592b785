#pragma once
// A stand-in for a DOS program on a boot medium: a small .COM program (DOS
// runs a file without the "MZ" mark as one, whatever its extension) that
// appends one line to \CALLS.TXT on the current drive for each run:
//   <name>:<command tail as DOS handed it>|<checks>
// where <checks> holds, for each of "-bio=" and "-ini=" in the tail (in that
// order), "opened" or "missing" as DOS could open the file it names. A tail
// holding "-reboot" then restarts the machine (INT 19h), as the maker's tool
// does after an installation.

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

inline constexpr char kDosRecordFile[] = "CALLS.TXT";

// The program's bytes; `name` (up to 8 ASCII letters or digits) starts its lines.
std::vector<std::uint8_t> recordingDosProgram(const std::string& name);

}  // namespace fixture
