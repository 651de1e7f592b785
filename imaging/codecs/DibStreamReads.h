#pragma once
// Reads of the bitmap decoder that a file ending early turns into the
// end-of-file CFileException, the failure the codec reports as status 3.

#include "imaging/core/BitStream.h"
#include "imaging/core/FileException.h"

namespace dib {

[[noreturn]] inline void ThrowEndOfFile() { AfxThrowFileException(CFileException::endOfFile, -1); }

inline void ReadExactly(CBitStream& stream, void* bytes, UINT count) {
  if (stream.Read(bytes, count) != count) ThrowEndOfFile();
}

}  // namespace dib
