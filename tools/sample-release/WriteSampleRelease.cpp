// qrn-sample-release: writes the bundled sample release, QSMB0412.qrn and
// QSMB0412.bio, into a folder.
//   qrn-sample-release <folder>

#include <cstdio>
#include <exception>

#include "testing/builders/SampleRelease.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrn-sample-release <folder>\n");
    return 2;
  }
  try {
    fixture::writeSampleRelease(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrn-sample-release: %s\n", e.what());
    return 3;
  }
  std::printf("wrote %s/%s.qrn and .bio\n", argv[1], fixture::kSampleReleaseName);
  return 0;
}
