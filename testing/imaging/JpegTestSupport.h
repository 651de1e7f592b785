#pragma once
// Helpers of the JPEG tests: test pictures, PNM files, running the
// libjpeg-turbo tools as oracles, decoding and encoding through the codec,
// and picture comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CImageBuffer;

namespace jpegtest {

// An 8-bit picture, interleaved RGB (3 channels) or grey (1).
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> pixels;
};

// A deterministic picture with smooth gradients, hard edges and some noise.
Picture makeTestPicture(int width, int height, bool grey);

bool writePnm(const std::filesystem::path& path, const Picture& picture);
bool readPnm(const std::filesystem::path& path, Picture& picture);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A fresh folder under the test's temporary folder.
std::filesystem::path scratchFolder(const std::string& name);
// Runs a shell command; its standard error is captured into `errors`.
int run(const std::string& command, std::string* errors = nullptr);
// Success when the shell command `check` succeeds; otherwise a failure saying
// that `what` is missing and which Debian package installs it.
::testing::AssertionResult installed(const std::string& check, const std::string& what,
                                     const std::string& package);
// cjpeg, djpeg and jpegtran are on the PATH; the failure names the package
// to install, so that an oracle test never passes without its oracle.
::testing::AssertionResult jpegToolsInstalled();

struct Difference {
  int maxDifference = 0;
  double psnr = 0;  // 99 for identical pictures
};
Difference compare(const Picture& a, const Picture& b);

// Decodes through CImageJpegCodecProcessor; result, status and the buffer.
struct Decoded {
  int result = -1;
  int status = 0;
  int cause = 0;
  std::string error;
  std::unique_ptr<CImageBuffer> buffer;
};
Decoded decode(const std::vector<std::uint8_t>& file, unsigned options = 0);
// The buffer's pixels read with the scan's GetRGB (top bytes).
Picture pictureOf(CImageBuffer& buffer, int channels);

// Encodes a picture (an RGB or luminance buffer made from it) in a mode.
std::vector<std::uint8_t> encode(const Picture& picture, unsigned modeId);
std::unique_ptr<CImageBuffer> bufferOf(const Picture& picture);

// `file` with its frame header (baseline or progressive) changed to declare
// `width` x `height`; with headerOnly its entropy data is cut a few bytes
// into the first scan, so that only the headers are whole. Empty when the
// file has no such header.
std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> file, int width, int height,
                                        bool headerOnly);
// The same of a small picture that our encoder writes.
std::vector<std::uint8_t> declaringSize(int width, int height, bool headerOnly);

}  // namespace jpegtest
