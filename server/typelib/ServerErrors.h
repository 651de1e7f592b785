#pragma once
// The server's own result codes (FACILITY_ITF) and the success codes that carry
// an answer, shared by the server and its clients.

#include "platform/HResult.h"

// Legacy map file reader; no interface hands these out.
constexpr HRESULT QRN_E_LEGACY_MAP_OPEN = hresultOf(0x80040400);
constexpr HRESULT QRN_E_LEGACY_MAP_SECTION = hresultOf(0x80040403);
constexpr HRESULT QRN_E_LEGACY_MAP_NOT_LOADED = hresultOf(0x80040404);

// An SMBIOS value longer than its maximum was stored cut to the maximum.
constexpr HRESULT QRN_E_SMBIOS_VALUE_TRUNCATED = hresultOf(0x80040406);
// An SMBIOS question longer than 69 characters was stored cut to 69.
constexpr HRESULT QRN_E_SMBIOS_PROMPT_TRUNCATED = hresultOf(0x80040407);
// The map file's forms data has a revision the reader does not know.
constexpr HRESULT QRN_E_FORMS_REVISION = hresultOf(0x80040408);
// Map file format revision above 2.
constexpr HRESULT QRN_E_MAP_REVISION_TOO_NEW = hresultOf(0x80040409);
// Not a complete map file, or format revision below 1.
constexpr HRESULT QRN_E_MAP_INCOMPLETE = hresultOf(0x8004040A);
// The release is not supported by this version of the server.
constexpr HRESULT QRN_E_RELEASE_NOT_SUPPORTED = hresultOf(0x8004040B);
// The flash image takes no setup or SMBIOS variables.
constexpr HRESULT QRN_E_NO_VARIABLES = hresultOf(0x8004040C);
// The flash image is too large after the changes.
constexpr HRESULT QRN_E_IMAGE_TOO_LARGE = hresultOf(0x8004040D);
// A setup or SMBIOS variable is longer than the flash image declares room for
// (an SMBIOS question, for one, may be longer than its string's maximum).
constexpr HRESULT QRN_E_VARIABLE_TOO_LONG = hresultOf(0x8004040E);
// The release's setup questions would make more choices than any release has
// (ReleaseLimits::Choices), or a stored setup tree holds more.
constexpr HRESULT QRN_E_TOO_MANY_CHOICES = hresultOf(0x8004040F);
// The boot-logo picture is sound but larger than the logo module takes.
constexpr HRESULT QRN_E_LOGO_IMAGE_TOO_LARGE = hresultOf(0x80040809);
// The boot-logo picture is not accepted for any other reason.
constexpr HRESULT QRN_E_BAD_LOGO_IMAGE = hresultOf(0x8004080A);

// The map file loaded but holds feature entries outside the known-feature table;
// every caller counts it as success.
constexpr HRESULT QRN_S_UNKNOWN_FEATURES = 0x00040555;

// What a move to another release can do with the boot logo (IFlex::GetSplashUpdateInfo).
constexpr HRESULT QRN_S_LOGO_OLD_ONLY = 0x00441100;
constexpr HRESULT QRN_S_LOGO_NEW_ONLY = 0x00441101;
constexpr HRESULT QRN_S_LOGO_BOTH = 0x00441102;
constexpr HRESULT QRN_S_LOGO_NEITHER = 0x00441103;

// Flags of IServer::UpdateFlexWorkspace and IFlex::TransferSettings.
constexpr HRESULT QRN_UPDATE_QUERY = hresultOf(0xE0441106);
constexpr HRESULT QRN_UPDATE_CARRY_LOGO = 0x01;
constexpr HRESULT QRN_UPDATE_CARRY_MODULES = 0x10;
