#pragma once
// The version block of the server library. It lives below both the server
// object that answers it (server/workspace/) and the library frame above.

#include "platform/Types.h"

constexpr WORD kServerVersionMajor = 1;
constexpr WORD kServerVersionMinor = 1;
constexpr WORD kServerVersionRevision = 0;
constexpr WORD kServerVersionBuild = 171;

constexpr const char16_t* kServerFileVersion = u"1.1.0.171";
constexpr const char16_t* kServerProductVersion = u"1.1.0.171";
constexpr const char16_t* kServerFileDescription = u"QrnSEServer Module";
constexpr const char16_t* kServerProductName = u"QrnSEServer Module";
constexpr const char16_t* kServerInternalName = u"QrnSEServer";
constexpr const char16_t* kServerOriginalFileName = u"QrnSEServer.DLL";
