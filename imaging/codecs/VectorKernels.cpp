// The one place that asks the processor which vector instructions it runs.
#include "imaging/codecs/VectorKernels.h"

namespace imaging {

namespace {

VectorLevel AskProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return VectorLevel::Avx2;
  if (__builtin_cpu_supports("ssse3")) return VectorLevel::Ssse3;
#endif
  return VectorLevel::Plain;
}

}  // namespace

VectorLevel ProcessorVectorLevel() {
  static const VectorLevel level = AskProcessor();
  return level;
}

const char* VectorLevelName(VectorLevel level) {
  switch (level) {
    case VectorLevel::Plain:
      return "plain";
    case VectorLevel::Ssse3:
      return "ssse3";
    case VectorLevel::Avx2:
      return "avx2";
  }
  return "?";
}

}  // namespace imaging
