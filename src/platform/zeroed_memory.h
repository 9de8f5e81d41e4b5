// Memory that starts all zero and costs nothing until it is written: taken
// with calloc, whose large blocks come from the system already zero, and
// left as it comes rather than zeroed again element by element. For the
// PC's large memories (the dynamic memory arena, the graphics plane), most
// of which a run may never touch.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  // A value-initialised element is the zero calloc gave it.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// Bytes, all zero to begin with.
using ZeroedBytes = std::vector<unsigned char, ZeroedAllocator<unsigned char>>;
