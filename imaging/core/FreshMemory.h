#pragma once
// Working memory for whole planes. Its allocator leaves elements
// uninitialised on resize (callers write every element, or assign a value),
// and asks the kernel to supply the pages of a large allocation in one call:
// where first touching fresh pages is costly (a fault per page), a plane
// costs one system call instead of thousands of faults.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace imaging {

// Supplies, in one call, the pages that lie wholly inside [bytes, bytes + count).
// Advisory: ignored where the system cannot do it.
void PrefaultPages(void* bytes, std::size_t count);

template <class T>
class FreshMemoryAllocator {
  static_assert(std::is_trivially_copyable_v<T>, "planes hold plain samples");

 public:
  using value_type = T;
  // Below this, the few pages involved fault cheaply enough.
  static constexpr std::size_t kPrefaultBytes = std::size_t{1} << 20;

  FreshMemoryAllocator() = default;
  template <class U>
  FreshMemoryAllocator(const FreshMemoryAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    T* p = static_cast<T*>(::operator new(n * sizeof(T)));
    if (n * sizeof(T) >= kPrefaultBytes) PrefaultPages(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

  // resize() without a value leaves the new elements as they are.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const FreshMemoryAllocator&, const FreshMemoryAllocator&) { return true; }
};

template <class T>
using FreshVector = std::vector<T, FreshMemoryAllocator<T>>;

}  // namespace imaging
