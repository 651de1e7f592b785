#pragma once
// Compiles one function for a vector extension while the rest of the build
// stays at the base x86-64 level. A caller chooses such a function only after
// asking the processor (__builtin_cpu_supports). No "fma" target anywhere:
// fused multiply-adds would round differently from the plain transforms.

#define QRN_AVX2 __attribute__((target("avx2")))
#define QRN_SSSE3 __attribute__((target("ssse3")))
