// A library that the fault support's test loads with dlopen: it makes one
// call of InterposedCalls.h's table, named by the test, in a folder made
// ready for it, and answers how far the program's counter moved across that
// call alone. The call reaches the program's definition, and is counted, only
// when the program exported it.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

// What a call needs, made before it: in `folder`, a file "file" open as `fd`,
// a file "source" of one byte open as `source`, a stream "stream" open for
// writing, a folder "sub", and "new", a name nothing has yet.
struct Scene {
  explicit Scene(const std::string& folder)
      : folder(folder),
        file(folder + "/file"),
        fresh(folder + "/new"),
        pattern(folder + "/made-XXXXXX"),
        fd(open(file.c_str(), O_RDWR | O_CREAT, 0600)),
        source(open((folder + "/source").c_str(), O_RDWR | O_CREAT, 0600)),
        folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY)),
        stream(fopen((folder + "/stream").c_str(), "w")) {
    mkdir((folder + "/sub").c_str(), 0700);
    pwrite(source, "x", 1, 0);
  }
  ~Scene() {
    if (mask) umask(*mask);
    for (FILE* open : {stream, madeStream})
      if (open) fclose(open);
    for (const int open : {fd, source, folderFd, made})
      if (open >= 0) close(open);
  }

  std::string folder, file, fresh, pattern;
  int fd, source, folderFd;
  FILE* stream;
  int made = -1;               // a descriptor the call opened
  FILE* madeStream = nullptr;  // a stream the call opened
  std::optional<mode_t> mask;  // the mask before the call changed it
};

const char kByte[] = "x";

const std::map<std::string, std::function<void(Scene&)>>& calls() {
  static const std::map<std::string, std::function<void(Scene&)>> calls = {
      {"fchmod", [](Scene& s) { fchmod(s.fd, 0600); }},
      {"fsync", [](Scene& s) { fsync(s.fd); }},
      {"umask", [](Scene& s) { s.mask = umask(077); }},
      {"open", [](Scene& s) { s.made = open(s.fresh.c_str(), O_WRONLY | O_CREAT, 0600); }},
      {"open64", [](Scene& s) { s.made = open64(s.fresh.c_str(), O_WRONLY | O_CREAT, 0600); }},
      {"openat", [](Scene& s) { s.made = openat(s.folderFd, "new", O_WRONLY | O_CREAT, 0600); }},
      {"openat64", [](Scene& s) { s.made = openat64(s.folderFd, "new", O_WRONLY | O_CREAT, 0600); }},
      {"creat", [](Scene& s) { s.made = creat(s.fresh.c_str(), 0600); }},
      {"mkstemp", [](Scene& s) { s.made = mkstemp(s.pattern.data()); }},
      {"mkostemp", [](Scene& s) { s.made = mkostemp(s.pattern.data(), O_CLOEXEC); }},
      {"mkdtemp", [](Scene& s) { mkdtemp(s.pattern.data()); }},
      {"write", [](Scene& s) { write(s.fd, kByte, 1); }},
      {"pwrite", [](Scene& s) { pwrite(s.fd, kByte, 1, 0); }},
      {"pwrite64", [](Scene& s) { pwrite64(s.fd, kByte, 1, 0); }},
      {"writev",
       [](Scene& s) {
         iovec part{const_cast<char*>(kByte), 1};
         writev(s.fd, &part, 1);
       }},
      {"copy_file_range", [](Scene& s) { copy_file_range(s.source, nullptr, s.fd, nullptr, 1, 0); }},
      {"sendfile", [](Scene& s) { sendfile(s.fd, s.source, nullptr, 1); }},
      {"fdatasync", [](Scene& s) { fdatasync(s.fd); }},
      {"ftruncate", [](Scene& s) { ftruncate(s.fd, 0); }},
      {"rename", [](Scene& s) { rename(s.file.c_str(), s.fresh.c_str()); }},
      {"renameat", [](Scene& s) { renameat(s.folderFd, "file", s.folderFd, "new"); }},
      {"renameat2", [](Scene& s) { renameat2(s.folderFd, "file", s.folderFd, "new", 0); }},
      {"link", [](Scene& s) { link(s.file.c_str(), s.fresh.c_str()); }},
      {"linkat", [](Scene& s) { linkat(s.folderFd, "file", s.folderFd, "new", 0); }},
      {"symlink", [](Scene& s) { symlink(s.file.c_str(), s.fresh.c_str()); }},
      {"unlink", [](Scene& s) { unlink(s.file.c_str()); }},
      {"unlinkat", [](Scene& s) { unlinkat(s.folderFd, "file", 0); }},
      {"rmdir", [](Scene& s) { rmdir((s.folder + "/sub").c_str()); }},
      {"mkdir", [](Scene& s) { mkdir(s.fresh.c_str(), 0700); }},
      {"flock", [](Scene& s) { flock(s.fd, LOCK_EX); }},
      {"close",
       [](Scene& s) {
         close(s.fd);
         s.fd = -1;
       }},
      {"fopen", [](Scene& s) { s.madeStream = fopen(s.fresh.c_str(), "w"); }},
      {"fopen64", [](Scene& s) { s.madeStream = fopen64(s.fresh.c_str(), "w"); }},
      {"fwrite", [](Scene& s) { fwrite(kByte, 1, 1, s.stream); }},
      {"fflush", [](Scene& s) { fflush(s.stream); }},
      {"fclose",
       [](Scene& s) {
         fclose(s.stream);
         s.stream = nullptr;
       }},
  };
  return calls;
}

}  // namespace

// Makes the call named `call` in `folder` (made and emptied by the caller) and
// answers counter() after it less counter() before it; -1 for a call it does not know.
extern "C" int qrn_probe_call(const char* call, const char* folder, int (*counter)()) {
  const auto found = calls().find(call);
  if (found == calls().end()) return -1;
  Scene scene(folder);
  const int before = counter();
  found->second(scene);
  return counter() - before;
}
