#pragma once
// The task allocator: memory that one component allocates and another frees
// (out-parameter strings such as ProgIDs and stream names).

#include <cstddef>

void* CoTaskMemAlloc(std::size_t cb);
// Null `pv` allocates; a size of 0 frees and answers null.
void* CoTaskMemRealloc(void* pv, std::size_t cb);
void CoTaskMemFree(void* pv);
