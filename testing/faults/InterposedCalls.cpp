// The program's own definitions of the calls of InterposedCalls.h, which the
// dynamic linker prefers to the C library's for every caller, the program's
// libraries included. Each runs its row's `before` (BeforeCall.h) and then
// passes the call on to the next definition, the C library's. The C library's
// headers are included, so a row whose result, parameters or noexcept differ
// from the C library's declaration does not compile.

#include "testing/faults/InterposedCalls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string_view>
#include <type_traits>

#include "testing/faults/BeforeCall.h"

// The names of the rows, as testing/CMakeLists.txt read them for the export flags.
#ifndef QRN_EXPORTED_CALLS
#error "QRN_EXPORTED_CALLS: the names testing/CMakeLists.txt read from InterposedCalls.h"
#endif
#define QRN_ROW_NAME(name, ...) #name " "
static_assert(std::string_view(QRN_INTERPOSED_CALLS(QRN_ROW_NAME, QRN_ROW_NAME)) == QRN_EXPORTED_CALLS,
              "testing/CMakeLists.txt read other names from InterposedCalls.h than its rows: start each row "
              "on a line of its own with CALL(name, or OPEN(name,");
#undef QRN_ROW_NAME

namespace {

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// What a refused call answers, as a failed call of the C library would.
template <typename Result>
Result refusal() {
  if constexpr (std::is_pointer_v<Result>)
    return nullptr;
  else
    return Result(-1);
}

// Whether open's optional third argument, the new file's mode, was passed.
bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

using namespace fixture::faults;

#define QRN_DEFINE_CALL(name, result, parameters, arguments, qualifier, before) \
  extern "C" result name parameters qualifier {                                 \
    static auto* const real = next<result parameters>(#name);                   \
    if (before) return refusal<result>();                                       \
    return real arguments;                                                      \
  }

#define QRN_DEFINE_OPEN(name, parameters, arguments)       \
  extern "C" int name parameters {                         \
    static auto* const real = next<int parameters>(#name); \
    mode_t mode = 0;                                       \
    if (takesMode(flags)) {                                \
      va_list rest;                                        \
      va_start(rest, flags);                               \
      mode = va_arg(rest, mode_t);                         \
      va_end(rest);                                        \
    }                                                      \
    crashPoint();                                          \
    return real arguments;                                 \
  }

QRN_INTERPOSED_CALLS(QRN_DEFINE_CALL, QRN_DEFINE_OPEN)
