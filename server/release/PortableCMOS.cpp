#include "server/release/PortableCMOS.h"

#include "server/release/LegacyText.h"

HRESULT CPortableCMOS::Read(ByteCursor& in) {
  return ReadCountedList(in, items_, [](ByteCursor& c, Item& item) {
    return readLegacyString(c, item.name) && c.u16le(item.value);
  });
}
