#include "imaging/codecs/JpegInverseDctKernel.h"

namespace jpeg {

InverseDctKernel selectedInverseDct() {
  static const InverseDctKernel kernel = inverseDctAvx2Available() ? inverseDctAvx2 : inverseDct;
  return kernel;
}

}  // namespace jpeg
