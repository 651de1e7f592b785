#pragma once
// The compound file format, through libgsf: a whole file's bytes to an element
// tree, and a tree into a file.

#include <vector>

#include "platform/CompoundElement.h"
#include "platform/HResult.h"

// True when the bytes start with the compound file signature.
bool hasCompoundSignature(const std::vector<BYTE>& bytes);

// STG_E_FILEALREADYEXISTS for bytes that are no compound file, STG_E_DOCFILECORRUPT
// for a damaged one; `root` receives the root storage's content.
HRESULT parseCompoundFile(const std::vector<BYTE>& bytes, CompoundElement& root);

// Writes the tree as a compound file into the open, empty file `fd`, leaving
// it open; a failed write answers the storage code of its errno and leaves
// that errno in `error` (ENOMEM when memory ran out, EIO when the library
// failed with none), for the note that names the file and the reason.
HRESULT writeCompoundFile(const CompoundElement& root, int fd, int& error);
