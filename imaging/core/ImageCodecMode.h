#pragma once
// One write mode of a codec: a display name and an identifier. Codecs derive
// their own mode classes with their parameters.

#include <string>

#include "imaging/core/Object.h"
#include "platform/Types.h"

class CImageCodecMode : public CObject {
 public:
  CImageCodecMode(std::u16string name, DWORD identifier)
      : m_name(std::move(name)), m_identifier(identifier) {}

  std::u16string m_name;
  DWORD m_identifier;
};
