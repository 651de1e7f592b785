#pragma once
// The check a compound file passes before libgsf reads it. libgsf quietly
// drops elements that do not fit a cut file and leaks on directories whose
// links loop, and recurses along every link of the directory, so the sector
// tables and the directory tree are walked first.

#include <cstddef>
#include <span>

#include "platform/HResult.h"

// The largest directory tree a file may hold: storages nested this deep below
// the root, and this many entries reached from it, the root included.
constexpr std::size_t kMaxCompoundStorageDepth = 64;
constexpr std::size_t kMaxCompoundTreeEntries = 4096;

// S_OK when the file's sectors, chains and directory tree are sound;
// STG_E_DOCFILECORRUPT otherwise (also for a short or unsigned header).
// Works on the bytes alone, so it also serves a fuzz target.
HRESULT checkCompoundLayout(std::span<const BYTE> bytes);
