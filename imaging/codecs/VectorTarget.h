#pragma once
// Compiles one function for a vector extension while the rest of the build
// stays at the base x86-64 level. Callers reach such a function only through
// its family's kernel sets (VectorKernels.h), which ask the processor. No
// "fma" target anywhere: fused multiply-adds would round differently from
// the plain transforms.

#define QRN_AVX2 __attribute__((target("avx2")))
#define QRN_SSSE3 __attribute__((target("ssse3")))
