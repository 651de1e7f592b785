#pragma once
// Bounds the nesting of the walks through a group tree (load, save, checks,
// defaults, INI output). A record cannot nest groups deeper than this, and a
// tree in which a client appended a group below itself ends its walk with
// E_FAIL instead of exhausting the stack.

class CThermDepthGuard {
 public:
  static constexpr int kMaxDepth = 64;

  CThermDepthGuard() noexcept : m_ok(++s_depth <= kMaxDepth) {}
  ~CThermDepthGuard() { --s_depth; }
  CThermDepthGuard(const CThermDepthGuard&) = delete;
  CThermDepthGuard& operator=(const CThermDepthGuard&) = delete;

  // False when this walk is nested too deep and must stop.
  bool ok() const noexcept { return m_ok; }

 private:
  // Static TLS, as the setup walks' counter: no per-thread block allocated
  // on first use inside the dlopen'ed server.
  [[gnu::tls_model("initial-exec")]] static inline thread_local int s_depth = 0;
  bool m_ok;
};
