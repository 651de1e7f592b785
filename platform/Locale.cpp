#include "platform/Locale.h"

#include <atomic>

namespace {
std::atomic<LCID> userLocale{LOCALE_EN_US};

LCID primaryLanguage(LCID lcid) { return lcid & 0x3FF; }

// Languages whose decimal point is a comma; every other language uses '.'.
bool writesDecimalComma(LCID lcid) {
  switch (primaryLanguage(lcid)) {
    case 0x05:  // Czech
    case 0x06:  // Danish
    case 0x07:  // German
    case 0x0A:  // Spanish
    case 0x0B:  // Finnish
    case 0x0C:  // French
    case 0x0E:  // Hungarian
    case 0x10:  // Italian
    case 0x13:  // Dutch
    case 0x14:  // Norwegian
    case 0x15:  // Polish
    case 0x16:  // Portuguese
    case 0x19:  // Russian
    case 0x1D:  // Swedish
    case 0x1F:  // Turkish
      return true;
    default:
      return false;
  }
}
}  // namespace

LCID GetUserDefaultLCID() { return userLocale.load(); }
LCID GetSystemDefaultLCID() { return userLocale.load(); }
LCID SetUserDefaultLCID(LCID lcid) { return userLocale.exchange(resolveLocale(lcid)); }

LCID resolveLocale(LCID lcid) {
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) return userLocale.load();
  return lcid;
}

char16_t decimalSeparatorOf(LCID lcid) { return writesDecimalComma(resolveLocale(lcid)) ? u',' : u'.'; }
