/*
 * Builds pictures in memory, passes them through PNM files, shell commands and the JPEG codec, and
 * measures how far two of them differ. A Picture is the common form: encode turns one into a
 * buffer and then JPEG bytes, decode turns bytes into a buffer, and pictureOf reads that back for
 * compare. Samples have 8 bits in a Picture but sit in the top byte of the 32-bit values the scans
 * exchange. Failures come back as values, such as false or an empty vector, so the calling test
 * has to check them.
 */
#include "testing/imaging/JpegTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"
#include "imaging/core/MemFile.h"

namespace jpegtest {

Picture makeTestPicture(int width, int height, bool grey) {
  Picture p{width, height, grey ? 1 : 3, {}};
  p.pixels.resize(static_cast<std::size_t>(width) * height * p.channels);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Advanced once a pixel, in row order, from a fixed seed; unsigned overflow wraps, so each
      // run gives the same noise, from -8 to 8. All channels of a pixel share it.
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) % 17) - 8;
      // Blocks of 13 by 11 pixels, one in three brightened: in the top row x 0 to 12 has sum 0 and
      // is bright, x 13 to 38 has sums 1 and 2 and is not.
      const bool edge = ((x / 13) + (y / 11)) % 3 == 0;
      const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
      const int base[3] = {static_cast<int>(255 * fx), static_cast<int>(255 * fy),
                           static_cast<int>(128 + 100 * std::sin(6.0 * fx + 4.0 * fy))};
      for (int c = 0; c < p.channels; ++c) {
        // The sum can leave the byte range, from 0 - 8 = -8 up to 254 + 8 + 40 = 302, so it is
        // clamped below; a plain cast would wrap 302 to 46.
        int v = (grey ? (base[0] + base[1]) / 2 : base[c]) + noise + (edge ? 40 : 0);
        p.pixels[(static_cast<std::size_t>(y) * width + x) * p.channels + c] =
            static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  return p;
}

bool writePnm(const std::filesystem::path& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << (picture.channels == 1 ? "P5" : "P6") << "\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.pixels.data()),
            static_cast<std::streamsize>(picture.pixels.size()));
  return static_cast<bool>(out);
}

bool readPnm(const std::filesystem::path& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> picture.width >> picture.height >> maxValue;
  // Takes the one whitespace byte after the maximum value. Skipping more would eat first samples
  // that happen to look like whitespace, such as 10 or 32.
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || maxValue != 255) return false;
  picture.channels = magic == "P5" ? 1 : 3;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * picture.channels);
  in.read(reinterpret_cast<char*>(picture.pixels.data()),
          static_cast<std::streamsize>(picture.pixels.size()));
  // A file with fewer samples than its header promises sets the fail bit, so it is refused.
  return static_cast<bool>(in);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::filesystem::path scratchFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qrn-jpeg-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

int run(const std::string& command, std::string* errors) {
  // The result is the raw status of std::system: 0 is success, but on Linux an exit code of 1
  // comes back as 256.
  if (!errors) return std::system(command.c_str());
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("qrn-jpeg-stderr-" + std::to_string(::getpid()));
  const int rc = std::system((command + " 2>" + log.string()).c_str());
  const std::vector<std::uint8_t> text = readFile(log);
  errors->assign(text.begin(), text.end());
  std::filesystem::remove(log);
  return rc;
}

::testing::AssertionResult installed(const std::string& check, const std::string& what,
                                     const std::string& package) {
  if (run(check + " >/dev/null 2>&1") == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " is missing: install the Debian package " << package;
}

::testing::AssertionResult jpegToolsInstalled() {
  return installed("command -v cjpeg && command -v djpeg && command -v jpegtran", "cjpeg, djpeg or jpegtran",
                   "libjpeg-turbo-progs");
}

Difference compare(const Picture& a, const Picture& b) {
  Difference d;
  // Two 8-bit samples differ by at most 255, so 256 with a PSNR of 0 marks pictures that cannot be
  // compared.
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return {256, 0};
  double squares = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int diff = std::abs(a.pixels[i] - b.pixels[i]);
    d.maxDifference = std::max(d.maxDifference, diff);
    squares += static_cast<double>(diff) * diff;
  }
  const double mse = squares / static_cast<double>(a.pixels.size());
  // Equal pictures would divide by zero, hence the fixed 99. When every sample is off by 1 the
  // mean square is 1 and the result 10 * log10(65025), about 48.1 dB.
  d.psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
  return d;
}

Decoded decode(const std::vector<std::uint8_t>& file, unsigned options) {
  CMemFile memory(file);
  CImageJpegCodecProcessor codec;
  codec.SetFile(&memory);
  codec.SetOptions(options);
  Decoded d;
  d.result = codec.Process();
  d.status = codec.GetStatus();
  d.cause = codec.GetCause();
  d.error = codec.GetErrorText();
  // The output is taken over only after success; otherwise buffer stays null, while status, cause
  // and error are filled in either way.
  if (d.result == 0) d.buffer.reset(dynamic_cast<CImageBuffer*>(codec.DetachOutput(0)));
  return d;
}

Picture pictureOf(CImageBuffer& buffer, int channels) {
  Picture p{static_cast<int>(buffer.GetWidth()), static_cast<int>(buffer.GetHeight()), channels, {}};
  std::unique_ptr<CImageScan> scan = buffer.CreateScan();
  for (int y = 0; y < p.height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < p.width; ++x) {
      DWORD r = 0, g = 0, b = 0;
      // No NextX follows, so the loop relies on ReadRGB moving on to the next pixel, unlike the
      // writes in bufferOf.
      scan->ReadRGB(r, g, b);
      if (channels == 1) {
        p.pixels.push_back(static_cast<std::uint8_t>(r >> 24));
      } else {
        p.pixels.push_back(static_cast<std::uint8_t>(r >> 24));
        p.pixels.push_back(static_cast<std::uint8_t>(g >> 24));
        p.pixels.push_back(static_cast<std::uint8_t>(b >> 24));
      }
    }
  }
  return p;
}

std::unique_ptr<CImageBuffer> bufferOf(const Picture& picture) {
  std::unique_ptr<CImageBuffer> buffer;
  if (picture.channels == 1)
    buffer = std::make_unique<CImageLuminanceBuffer>();
  else
    buffer = std::make_unique<CImageRgbBuffer>();
  buffer->Create(picture.width, picture.height, 1);
  std::unique_ptr<CImageScan> scan = buffer->CreateScan();
  for (int y = 0; y < picture.height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* px =
          &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * picture.channels];
      if (picture.channels == 1)
        scan->WriteLuminance(static_cast<DWORD>(px[0]) << 24);
      else
        scan->WriteRGB(static_cast<DWORD>(px[0]) << 24, static_cast<DWORD>(px[1]) << 24,
                       static_cast<DWORD>(px[2]) << 24);
      scan->NextX();
    }
  }
  return buffer;
}

std::vector<std::uint8_t> encode(const Picture& picture, unsigned modeId) {
  // buffer and memory are declared before codec so that they outlive it: it gets plain pointers,
  // and buffer stays owned here.
  std::unique_ptr<CImageBuffer> buffer = bufferOf(picture);
  CMemFile memory;
  CImageJpegCodecProcessor codec;
  codec.SetFile(&memory);
  codec.SelectMode(modeId);
  codec.AddInput(buffer.get());
  if (codec.Process() != 0) return {};
  return memory.Detach();
}

std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> file, int width, int height,
                                        bool headerOnly) {
  // Finds the first 0xFF followed by a wanted code, or the file size when there is none. It
  // compares bytes and does not walk the segments.
  const auto marker = [&](auto isMarker) {
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
      if (file[i] == 0xFF && isMarker(file[i + 1])) return i;
    return file.size();
  };
  const std::size_t frame = marker([](std::uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; });
  const std::size_t scan = marker([](std::uint8_t m) { return m == 0xDA; });
  // A missing frame header makes frame the file size, so the first test covers that, an empty file
  // and a header cut off before its width ends.
  if (frame + 9 > file.size() || scan >= file.size()) return {};
  // FF Cn, length, precision, then height and width, most significant first.
  file[frame + 5] = static_cast<std::uint8_t>(height >> 8);
  file[frame + 6] = static_cast<std::uint8_t>(height);
  file[frame + 7] = static_cast<std::uint8_t>(width >> 8);
  file[frame + 8] = static_cast<std::uint8_t>(width);
  // Keeps the scan marker and at most 18 bytes after it. The scan header of three components takes
  // 12 of those, which leaves 6 bytes of entropy data; min keeps a shorter file from being padded
  // with zeros.
  if (headerOnly) file.resize(std::min(file.size(), scan + 20));
  return file;
}

std::vector<std::uint8_t> declaringSize(int width, int height, bool headerOnly) {
  return declaringSize(encode(makeTestPicture(16, 16, false), CImageJpegCodecProcessor::modeMedium), width,
                       height, headerOnly);
}

}  // namespace jpegtest
