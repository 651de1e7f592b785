#include "imaging/codecs/JpegInverseDctKernel.h"

#include "imaging/core/FastPaths.h"

namespace jpeg {

InverseDctKernel selectedInverseDct() {
  static const InverseDctKernel kernel = inverseDctAvx2Available() ? inverseDctAvx2 : inverseDct;
  return imaging::FastPathsEnabled() ? kernel : inverseDct;
}

}  // namespace jpeg
