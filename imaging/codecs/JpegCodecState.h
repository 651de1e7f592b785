#pragma once
// The state that the JPEG marker segments read and write, and the frame and
// scan geometry the entropy coder walks.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/ImageJpegChannelDef.h"
#include "imaging/codecs/JpegHuffmanDecodeTable.h"

namespace jpeg {

// A Huffman table in the form a DHT segment carries it.
struct HuffmanTableSpec {
  std::array<std::uint8_t, 16> counts{};
  std::vector<std::uint8_t> symbols;
  bool defined = false;
};

class JpegCodecState {
 public:
  JpegCodecState();

  // Back to the defaults: Annex K tables 0 and 1, no frame, no components.
  void reset();

  // Records the first failure (later ones keep the first message); returns false.
  bool fail(std::string message);
  const std::string& error() const { return error_; }

  // Defines a Huffman table from its DHT form; false for an invalid table.
  bool defineHuffman(bool ac, int number, const std::array<std::uint8_t, 16>& counts,
                     std::vector<std::uint8_t> symbols);

  CImageJpegChannelDef* component(int id) { return components[id].get(); }
  CImageJpegChannelDef& defineComponent(int id);

  // MCU geometry of the scan just read (T.81 A.2); allocates the planes of
  // its components. False when the frame is missing or too large.
  bool setupScan();
  // The decoder's planes start grey (blocks a broken file never codes stay
  // so); the encoder writes every sample and leaves them unfilled.
  bool fillNewPlanes = true;
  // Planes of one MCU row only, reused row after row (a strip decode).
  bool stripPlanes = false;
  // A restart marker resynchronises the MCU counter to the interval it ends.
  void restart(std::uint8_t marker);
  bool restartDue() const {
    return restartInterval > 0 && mcuCounter > lastRestart && mcuCounter % restartInterval == 0;
  }

  // The caller's largest picture (0: none), kept across resets; a frame
  // header declaring more sets tooLarge and fails.
  int largestWidth = 0, largestHeight = 0;
  bool tooLarge = false;
  bool withinLargest(int frameWidth, int frameHeight) const {
    return largestWidth <= 0 || (frameWidth <= largestWidth && frameHeight <= largestHeight);
  }

  // Frame
  bool frameSeen = false;
  std::uint8_t frameMarker = 0;
  bool lossless = false;
  bool progressive = false;
  bool colour = true;
  int precision = 8;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> frameComponents;  // identifiers in frame order
  std::array<std::unique_ptr<CImageJpegChannelDef>, 256> components;
  int maxHorizontal = 1;
  int maxVertical = 1;

  // Tables
  std::array<std::array<std::uint16_t, 64>, 4> quant{};
  std::array<HuffmanTableSpec, 4> dcSpec;
  std::array<HuffmanTableSpec, 4> acSpec;
  std::array<JpegHuffmanDecodeTable, 4> dcTable;
  std::array<JpegHuffmanDecodeTable, 4> acTable;

  // Scan
  bool scanSeen = false;
  std::vector<std::uint8_t> scanComponents;
  int ss = 0, se = 63, ah = 0, al = 0;
  int mcusAcross = 0;
  int mcusDown = 0;
  int mcuCount = 0;
  int mcuCounter = 0;
  int lastRestart = 0;
  int eobRun = 0;
  int restartInterval = 0;

  // Picture
  double horizontalDensity = 100.0;  // pixels per millimetre
  double verticalDensity = 100.0;
  bool endOfImage = false;

 private:
  std::string error_;
};

}  // namespace jpeg
