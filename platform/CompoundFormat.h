#pragma once
// The compound file format, through libgsf: a whole file's bytes to an element
// tree and back.

#include <vector>

#include "platform/CompoundElement.h"
#include "platform/HResult.h"

// True when the bytes start with the compound file signature.
bool hasCompoundSignature(const std::vector<BYTE>& bytes);

// STG_E_FILEALREADYEXISTS for bytes that are no compound file, STG_E_DOCFILECORRUPT
// for a damaged one; `root` receives the root storage's content.
HRESULT parseCompoundFile(const std::vector<BYTE>& bytes, CompoundElement& root);

HRESULT serializeCompoundFile(const CompoundElement& root, std::vector<BYTE>& bytes);
