#pragma once
// Thread models of the object frame: how an object counts its references and
// guards its own state. Apartment-threaded objects use the single-threaded
// model (plain arithmetic, no lock); free-threaded ones the multi-threaded one.

#include <atomic>
#include <mutex>

#include "platform/Types.h"

// A lock that does nothing, for objects only ever called on one thread.
class CComFakeCriticalSection {
 public:
  void Lock() {}
  void Unlock() {}
};

class CComSingleThreadModel {
 public:
  using AutoCriticalSection = CComFakeCriticalSection;
  static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
  static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
};

class CComAutoCriticalSection {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class CComMultiThreadModel {
 public:
  using AutoCriticalSection = CComAutoCriticalSection;
  static ULONG Increment(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_add(1) + 1); }
  static ULONG Decrement(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_sub(1) - 1); }
};
