#pragma once
// The registry file's text form. UTF-8, one item a line, LF or CR LF ends:
//
//   QRNREG 1
//   key "HKEY_CLASSES_ROOT" "CLSID" "{5593C5E3-006F-4658-BE1D-8E9E18159224}"
//   val "" sz "Server Class"
//   val "Count" dword 0x0000000a
//   val "Blob" binary 0102ff
//   key "HKEY_CURRENT_USER" "Software"
//
// - The first line names the format and its version. Empty lines and lines
//   starting with # are ignored.
// - `key` starts a key, named by its path from its root key, one quoted name
//   a level; every key is written, empty ones included. The `val` lines
//   after it are its values ("" is the default value).
// - Value types: sz, expand_sz (one quoted text, without the terminator the
//   data holds), multi_sz (the quoted texts, without the list terminator),
//   dword and qword (0x and hex digits), binary (hex digits, two a byte,
//   none for empty data), and `raw <type number> <hex>` for any other type
//   and for data that does not have its type's usual form, so that nothing
//   stored is ever changed by writing and reading it again.
// - In quotes, \\ \" \n \r \t and \uXXXX (one UTF-16 unit, four hex digits)
//   are escapes; any other character stands for itself, so a name or text
//   may hold any character.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegistryTree.h"

std::string RegistryToText(const RegistryKeyNode& root);
// The tree, or nothing when the text is damaged. An empty text is an empty registry.
std::unique_ptr<RegistryKeyNode> RegistryFromText(std::string_view text);
