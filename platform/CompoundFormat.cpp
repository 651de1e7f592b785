#include "platform/CompoundFormat.h"

#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

#include "platform/CompoundLayout.h"
#include "platform/TextCodec.h"
#include "platform/files/PosixFile.h"

namespace {
constexpr BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;

struct Unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GsfRef = std::unique_ptr<T, Unref>;

// The child at `index`, asked of the storage's class: gsf_infile_child_by_index
// would print the reason for a failure on standard error, in the default
// log domain, which is not ours to silence.
GsfRef<GsfInput> childAt(GsfInfile* storage, int index) {
  GError* error = nullptr;
  GsfInfileClass* kind = GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(storage));
  GsfRef<GsfInput> child(kind->child_by_index(storage, index, &error));
  if (!error) return child;
  g_error_free(error);
  return nullptr;
}

// The `count` children of `source` into `target`, which lies `depth` storages
// below the root. libgsf finds a child by index walking its list from the
// start, so each child is asked for once and tells its own name and kind.
HRESULT readStorage(GsfInfile* source, int count, CompoundElement& target, std::size_t depth) {
  if (depth > kMaxCompoundStorageDepth) return STG_E_DOCFILECORRUPT;
  for (int i = 0; i < count; ++i) {
    const GsfRef<GsfInput> child = childAt(source, i);
    const char* name = child ? gsf_input_name(child.get()) : nullptr;
    if (!name) return STG_E_DOCFILECORRUPT;
    const int grandchildren =
        GSF_IS_INFILE(child.get()) ? gsf_infile_num_children(GSF_INFILE(child.get())) : -1;
    const bool isStorage = grandchildren >= 0;
    auto element = isStorage ? CompoundElement::makeStorage(utf8ToUtf16(name))
                             : CompoundElement::makeStream(utf8ToUtf16(name));
    if (isStorage) {
      BYTE clsid[16]{};
      if (GSF_IS_INFILE_MSOLE(child.get()) &&
          gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid))
        element->clsid = guidFromBytes(clsid);
      const HRESULT hr = readStorage(GSF_INFILE(child.get()), grandchildren, *element, depth + 1);
      if (FAILED(hr)) return hr;
    } else {
      const gsf_off_t size = gsf_input_size(child.get());
      if (size < 0) return STG_E_DOCFILECORRUPT;
      element->data.resize(static_cast<std::size_t>(size));
      if (size > 0 && !gsf_input_read(child.get(), static_cast<std::size_t>(size), element->data.data()))
        return STG_E_DOCFILECORRUPT;
    }
    target.children.push_back(std::move(element));
  }
  return S_OK;
}

// A failed check of libgsf's own, "<function>: assertion '...' failed", in a
// function that is no entry point (gsf_...): the compound file reader checks
// the bytes it reads that way, so a damaged file fails one.
bool isInnerCheck(std::string_view message) {
  const std::size_t colon = message.find(": assertion '");
  return colon != std::string_view::npos && !message.starts_with("gsf_") &&
         message.substr(0, colon).find_first_of(" \n") == std::string_view::npos;
}

// libgsf reports damaged files on the log as well, in the domains of its
// compound file reader and of the input and package code under it, as
// warnings and as failed checks of its inner functions; the caller gets an
// error code instead. Any other critical message, a failed check of an entry
// point above all, tells of a wrong call into the library, a fault of ours,
// so it still reaches standard error.
void quietLibraryLog() {
  static const bool installed = [] {
    const auto warningsAndBelow = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                              G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    const auto ignore = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
    const auto critical = [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
      if (!isInnerCheck(message ? message : "")) g_log_default_handler(domain, level, message, nullptr);
    };
    for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:open_pkg"}) {
      g_log_set_handler(domain, warningsAndBelow, ignore, nullptr);
      g_log_set_handler(domain, G_LOG_LEVEL_CRITICAL, critical, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// The temporary file under a stdio stream for libgsf, which writes the streams
// straight through and seeks back for the header; the first failing write's
// errno is kept, as libgsf only answers that something failed.
struct FileSink {
  int fd;
  int error = 0;
};

ssize_t writeToSink(void* cookie, const char* data, std::size_t size) {
  auto& sink = *static_cast<FileSink*>(cookie);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(sink.fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (!sink.error) sink.error = errno;
      return 0;  // stdio's sign of a failed write
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

int seekSink(void* cookie, off64_t* offset, int whence) {
  auto& sink = *static_cast<FileSink*>(cookie);
  const off_t position = ::lseek(sink.fd, static_cast<off_t>(*offset), whence);
  if (position < 0) {
    if (!sink.error) sink.error = errno;
    return -1;
  }
  *offset = position;
  return 0;
}

bool setClass(GsfOutput* storage, const CLSID& clsid) {
  if (clsid == CLSID_NULL) return true;
  BYTE bytes[16];
  guidToBytes(clsid, bytes);
  return gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), bytes);
}

bool writeStorage(GsfOutfile* target, const CompoundElement& source) {
  for (const auto& child : source.children) {
    const std::string name = utf16ToUtf8(child->name);
    GsfRef<GsfOutput> out(gsf_outfile_new_child(target, name.c_str(), child->isStorage));
    if (!out) return false;
    bool ok =
        child->isStorage
            ? setClass(out.get(), child->clsid) && writeStorage(GSF_OUTFILE(out.get()), *child)
            : child->data.empty() || gsf_output_write(out.get(), child->data.size(), child->data.data());
    ok = gsf_output_close(out.get()) && ok;
    if (!ok) return false;
  }
  return true;
}

// The tree as a compound file through libgsf into `file`.
bool writeThrough(std::FILE* file, const CompoundElement& root) {
  GsfRef<GsfOutput> output(gsf_output_stdio_new_FILE("", file, TRUE));
  if (!output) return false;
  bool ok = false;
  GsfRef<GsfOutfile> compound(gsf_outfile_msole_new(output.get()));
  if (compound) {
    ok = setClass(GSF_OUTPUT(compound.get()), root.clsid) && writeStorage(compound.get(), root);
    ok = gsf_output_close(GSF_OUTPUT(compound.get())) && ok;
  }
  // Closing the compound file closes its sink too, which flushes it.
  if (!gsf_output_is_closed(output.get())) ok = gsf_output_close(output.get()) && ok;
  return ok;
}
}  // namespace

bool hasCompoundSignature(const std::vector<BYTE>& bytes) {
  if (bytes.size() < sizeof kSignature) return false;
  for (std::size_t i = 0; i < sizeof kSignature; ++i)
    if (bytes[i] != kSignature[i]) return false;
  return true;
}

HRESULT parseCompoundFile(const std::vector<BYTE>& bytes, CompoundElement& root) {
  if (bytes.size() < kHeaderSize || !hasCompoundSignature(bytes)) return STG_E_FILEALREADYEXISTS;
  if (const HRESULT hr = checkCompoundLayout(bytes); FAILED(hr)) return hr;
  quietLibraryLog();
  GsfRef<GsfInput> input(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return E_OUTOFMEMORY;
  GError* error = nullptr;
  GsfRef<GsfInfile> file(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  if (!file) return STG_E_DOCFILECORRUPT;
  BYTE clsid[16]{};
  if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(file.get()), clsid)) root.clsid = guidFromBytes(clsid);
  return readStorage(file.get(), gsf_infile_num_children(file.get()), root, 0);
}

HRESULT writeCompoundFile(const CompoundElement& root, int fd, int& error) {
  quietLibraryLog();
  FileSink sink{fd};
  std::FILE* file = fopencookie(&sink, "w", cookie_io_functions_t{nullptr, writeToSink, seekSink, nullptr});
  if (!file) {
    error = ENOMEM;
    return E_OUTOFMEMORY;
  }
  HRESULT hr = S_OK;
  try {
    hr = writeThrough(file, root) ? S_OK : STG_E_WRITEFAULT;
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;  // the file is still closed below
  }
  if (std::fclose(file) != 0 && SUCCEEDED(hr)) hr = STG_E_WRITEFAULT;
  if (sink.error && hr != E_OUTOFMEMORY) hr = storageErrorFromErrno(sink.error);
  if (FAILED(hr)) error = sink.error != 0 ? sink.error : hr == E_OUTOFMEMORY ? ENOMEM : EIO;
  return hr;
}
