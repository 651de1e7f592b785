#pragma once
// Why the last file write of this thread failed: the file as the system names
// it and the errno value of the call that failed. The server's writers answer
// HRESULTs that name no file and often no cause (E_FAIL, E_OUTOFMEMORY, or a
// Win32 code that folds several errno values into one), so each also leaves
// its failure here, as a failed call leaves GetLastError, for a caller that
// tells the user what to fix.

#include <optional>
#include <string>

struct FileFailure {
  std::string path;  // native
  int error = 0;     // errno value
};

// Keeps the failure for this thread, replacing an earlier one.
void noteFileFailure(std::string path, int error);

// Hands out this thread's failure and forgets it; nothing when none was noted
// since the last take.
std::optional<FileFailure> takeFileFailure();

// The system's text for an errno value, as strerror words it ("No space left on device").
std::string systemErrorText(int error);
