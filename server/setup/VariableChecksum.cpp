#include "server/setup/VariableChecksum.h"

USHORT variableChecksum(const BYTE* pData, std::size_t length) {
  USHORT sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum = static_cast<USHORT>(sum + (pData[i] ^ (i & 0xFF)));
  return static_cast<USHORT>(-sum);  // two's complement; 0 stays 0
}
