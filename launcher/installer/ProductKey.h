#pragma once
// The product key under HKEY_LOCAL_MACHINE, which the GUI only reads.

#include <string>

#include "platform/Types.h"

inline constexpr const char16_t* kProductKey = u"SOFTWARE\\TAVIX\\Tavix(R) Quarnel\\Selvane";
inline constexpr const char16_t* kPackageVersionValue = u"PackageVersion";
inline constexpr const char16_t* kDosLocationValue = u"DOS Location";

// Sets both values (REG_SZ) in one change of the registry; answers its status.
LONG WriteProductKey(const std::u16string& packageVersion, const std::u16string& dosLocation);
