#pragma once
// Locale identifiers as far as automation's number and text conversions need
// them: only the decimal separator depends on the locale here.

#include "platform/Types.h"

constexpr LCID LANG_NEUTRAL_SUBLANG_DEFAULT = 0x0400;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_EN_US = 0x0409;

// The locale LOCALE_USER_DEFAULT stands for; English (US) unless changed.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
// Changes the process's user locale (tests and a settings page use it); answers the old one.
LCID SetUserDefaultLCID(LCID lcid);
// The user and system defaults resolved to a concrete locale.
LCID resolveLocale(LCID lcid);
// '.' or ',' as the locale writes the decimal point.
char16_t decimalSeparatorOf(LCID lcid);
