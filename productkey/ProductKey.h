#pragma once
// The product key HKEY_LOCAL_MACHINE\SOFTWARE\TAVIX\Tavix(R) Quarnel\Selvane:
// the installer writes it into the system registry file, the GUI only reads
// it. Its one definition, which both link.

#include <string>

#include "platform/Types.h"

inline constexpr char16_t kProductKeyPath[] = u"SOFTWARE\\TAVIX\\Tavix(R) Quarnel\\Selvane";
inline constexpr char16_t kPackageVersionValue[] = u"PackageVersion";
inline constexpr char16_t kDosLocationValue[] = u"DOS Location";

// The buffers the GUI reads the values into: at most 24 and 129 characters.
inline constexpr unsigned kPackageVersionBytes = 50;
inline constexpr unsigned kDosLocationBytes = 260;

// Sets both values (REG_SZ) in one change of the registry; answers its status.
LONG WriteProductKey(const std::u16string& packageVersion, const std::u16string& dosLocation);

// A text value of the key read into a buffer of `bufferBytes` bytes. A missing
// key or value, a value that is not text, or one that fills the buffer
// without its terminator (it was cut) gives empty text.
std::u16string ReadProductKeyText(const char16_t* valueName, unsigned bufferBytes);
