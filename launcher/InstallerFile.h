#pragma once
// The installer written out to the temporary folder and started from there.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// $TMPDIR when it names an existing folder, else /tmp.
std::string TemporaryFolder();

// "<folder>/QRN_INSTALL_<number>.EXE".
std::string InstallerFileName(const std::string& folder, std::uint16_t number);

// Writes `bytes` as a new file of mode 0700 at `path`. Whatever stood at the
// name is removed first; the name is never followed as a link, and a name that
// cannot be cleared and created afresh (a folder there, or a file put back
// between the two steps) fails. A failed write leaves no file behind.
bool WriteInstallerFile(const std::string& path, std::span<const std::byte> bytes);

// Names the installer file in the installer's environment: the installer
// removes the file it was started as, and its folder, only when this says so.
inline constexpr std::string_view kInstallerPayloadVariable = "QRN_INSTALLER_PAYLOAD";

// Starts the file with itself as argv[0] and this process's environment, with
// kInstallerPayloadVariable naming the file, without waiting for it.
bool StartInstaller(const std::string& path);
