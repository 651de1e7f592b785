#pragma once
// The installer a launcher program carries, linked into it when it is built
// (qrn_add_launcher in this folder's CMakeLists.txt).

#include <cstddef>
#include <span>

std::span<const std::byte> InstallerPayload();
