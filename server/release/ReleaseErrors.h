#pragma once
// Result codes of the release readers that the server passes on to its clients.

#include "platform/HResult.h"

// The map file was loaded, but it names optional features this tool does not know.
constexpr HRESULT QRN_S_UNKNOWN_FEATURE = hresultOf(0x00040555);
// The forms data of the map file has a revision the reader does not know.
constexpr HRESULT QRN_E_FORMS_REVISION = hresultOf(0x80040408);
// The map file's format revision is newer than this tool reads.
constexpr HRESULT QRN_E_MAP_REVISION_TOO_NEW = hresultOf(0x80040409);
// Not a complete map file, or a format revision that is too old.
constexpr HRESULT QRN_E_MAP_INCOMPLETE = hresultOf(0x8004040A);
// Legacy map file: the file cannot be opened.
constexpr HRESULT QRN_E_LEGACY_OPEN = hresultOf(0x80040400);
// Legacy map file: a section is missing or malformed.
constexpr HRESULT QRN_E_LEGACY_SECTION = hresultOf(0x80040403);
// Legacy map file: a section was asked for before a successful load.
constexpr HRESULT QRN_E_LEGACY_NOT_LOADED = hresultOf(0x80040404);
