/*
 * Generates a release in a temporary folder, builds a workspace from it and passes workspace
 * records through memory streams as byte vectors. A test usually makes a ReleaseFolder, gets a
 * workspace from builtWorkspace, takes its record with savedBytes and gives that to loadBytes on a
 * workspace from newWorkspace. loadBytes returns the result of the load unchecked, so damaged
 * records can be tested too.
 */
#pragma once
// Workspaces over generated releases in a temporary folder, and their
// records through memory streams.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/ComBSTR.h"
#include "platform/Global.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"
#include "testing/TempFile.h"
#include "testing/builders/FlashReleases.h"
#include "testing/modules/ModulesFixture.h"

namespace workspace_test {

// A folder with one generated release "release.qrn" + "release.bio".
struct ReleaseFolder {
  explicit ReleaseFolder(const std::vector<std::uint8_t>& image = fixture::flashReleaseWithLogo())
      : anchor({}, "anchor") {
    // folder() is derived from anchor, which the initializer list has already constructed here.
    fixture::writeFlashReleasePair(folder(), "release", image);
  }
  std::filesystem::path folder() const { return anchor.path().parent_path(); }
  CComBSTR mapFile() const { return path("release.qrn"); }
  CComBSTR path(const char* name) const { return CComBSTR((folder() / name).u16string().c_str()); }
  fixture::TempFile anchor;
};

// The cast is unchecked, so the pointer must come from CWorkspace.
inline CWorkspace* implOf(IWorkspace* workspace) { return static_cast<CWorkspace*>(workspace); }

inline CComPtr<IWorkspace> newWorkspace() {
  CComPtr<IWorkspace> workspace;
  EXPECT_EQ(CWorkspace::CreateInstance(&workspace), S_OK);
  return workspace;
}

inline CComPtr<IWorkspace> builtWorkspace(const ReleaseFolder& release, LONG mask = SUB_SYS_MASK_OFFERED) {
  CComPtr<IWorkspace> workspace = newWorkspace();
  EXPECT_EQ(workspace->InitSubsystems(mask, release.mapFile()), S_OK);
  return workspace;
}

inline std::vector<std::uint8_t> savedBytes(IWorkspace* workspace, BOOL clearDirty = TRUE) {
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(implOf(workspace)->Save(stream, clearDirty), S_OK);
  return modules_test::bytesOfStream(stream);
}

inline HRESULT loadBytes(IWorkspace* workspace, const std::vector<std::uint8_t>& bytes) {
  CComPtr<IStream> stream;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return E_OUTOFMEMORY;
  ULONG written = 0;
  // An empty vector skips the write and leaves an empty stream for Load.
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  LARGE_INTEGER start{};
  // Writing leaves the position at the end of the data; without going back, Load would find
  // nothing to read.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return implOf(workspace)->Load(stream);
}

}  // namespace workspace_test
