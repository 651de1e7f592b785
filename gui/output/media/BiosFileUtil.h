#pragma once
// The part-file chain of a release's flash image: each part says at byte 89
// whether it is the last one and, if not, names the next part (an 8-bit name
// at byte 96, in the first part's folder). Only those two fields are read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/HResult.h"

namespace qrn::gui {

class BiosFileUtil {
 public:
  // How the last ReadPartChain ended.
  enum class ChainEnd {
    Complete,     // a last part was reached
    Unreadable,   // the first part cannot be read, or a part ends before its last-part byte
    MissingPart,  // the last listed name has no file
    RefusedName,  // an empty, foreign or folder-holding name, a loop, or too many parts
  };

  static constexpr std::size_t kLastPartOffset = 0x59;
  static constexpr std::size_t kNextNameOffset = 0x60;
  static constexpr std::size_t kNextNameSize = 260;
  static constexpr std::uint8_t kLastPart = 0xFF;
  // Parts in all, the first included: the files carry no count, so a chain must end somewhere.
  static constexpr std::size_t kMaxParts = 255;

  // The first bytes of a part by its name, none when it cannot be opened.
  using PartReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

  // S_OK when the chain from `firstPart` reached a last part, else E_FAIL; the
  // names read up to a failure stay listed.
  HRESULT ReadPartChain(const std::filesystem::path& firstPart);
  // The same over parts read through `read`: the first part is `firstName`, the others their names.
  HRESULT ReadPartChain(const std::string& firstName, const PartReader& read);

  // The following parts' names in chain order, upper-cased, 8-bit as stored.
  const std::vector<std::string>& partNames() const { return names_; }
  std::size_t partCount() const { return names_.size(); }
  ChainEnd chainEnd() const { return end_; }

  // The bytes of a part that the chain fields need.
  static constexpr std::size_t kHeadBytes = kNextNameOffset + kNextNameSize;

 private:
  HRESULT finish(ChainEnd end);

  std::vector<std::string> names_;
  ChainEnd end_ = ChainEnd::Complete;
};

// Upper case of the 8-bit code page's letters.
std::string upperAnsi(std::string text);

}  // namespace qrn::gui
