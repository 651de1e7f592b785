/*
 * Writes chains of part files to disk, whole or broken in one chosen way. First parts are real
 * flash images with the chain fields set in their spec; later parts are a fill pattern with the
 * same fields patched in. An empty next name means the last part in both, and the marker byte
 * follows from it. The broken chains keep everything but the chosen fault well-formed, so that a
 * reader's refusal can be put down to that fault.
 */
#include "testing/builders/PartFiles.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "testing/builders/FlashImageBuilder.h"
#include "testing/builders/FlashReleases.h"

namespace fixture {
namespace {

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Needed for names with a folder in them, such as "sub/rel_2.bio".
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one test after the flush
  // covers all three steps.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> chained(FlashImageSpec spec, const std::string& nextPart) {
  spec.lastPart = nextPart.empty() ? kPartIsLast : 0;
  spec.nextPart = nextPart;
  return buildFlashImage(spec);
}

std::string partName(int number) { return "rel_" + std::to_string(number) + ".bio"; }

}  // namespace

std::vector<std::uint8_t> buildPartFile(const PartFileSpec& spec) {
  // Built large enough for the whole name field, 0x60 + 260 = 356 bytes, even when a shorter file
  // is asked for. The writes below then stay in bounds, and the cut comes last.
  std::vector<std::uint8_t> bytes(std::max(spec.size, kPartNameOffset + kPartNameField));
  // The pattern runs from 0x41 to 0x57, so a fill byte can be mistaken neither for a zero nor for
  // the last-part marker.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x41 + i % 23);
  bytes[kPartLastOffset] = spec.nextPart.empty() ? kPartIsLast : 0;
  // Clears the fill from the whole field first, so that a name shorter than 260 bytes is followed
  // by zeros.
  std::fill_n(bytes.begin() + kPartNameOffset, kPartNameField, std::uint8_t{0});
  std::copy_n(spec.nextPart.begin(), std::min(spec.nextPart.size(), kPartNameField),
              bytes.begin() + kPartNameOffset);
  bytes.resize(std::min(spec.size, spec.truncateTo));
  return bytes;
}

std::vector<std::uint8_t> firstPartOfModuleRelease(const std::string& nextPart) {
  return chained(flashReleaseWithLogoSpec(), nextPart);
}

std::vector<std::uint8_t> firstPartOfPlainRelease(const std::string& nextPart) {
  FlashImageSpec spec;
  spec.identity = "QRN-BOARD-P 1.00";
  spec.moduleImage = false;
  spec.variableStore = false;
  return chained(spec, nextPart);
}

void writePartChain(const std::filesystem::path& folder, const std::string& first,
                    const std::vector<std::uint8_t>& firstPart, const std::vector<std::string>& laterParts) {
  writeFile(folder / first, firstPart);
  for (std::size_t i = 0; i < laterParts.size(); ++i) {
    PartFileSpec part;
    // The final part keeps an empty nextPart and is thereby marked last. The first part is written
    // as given, so the caller must already have named laterParts[0] in it.
    if (i + 1 < laterParts.size()) part.nextPart = laterParts[i + 1];
    writeFile(folder / laterParts[i], buildPartFile(part));
  }
}

std::filesystem::path writeBrokenChain(const std::filesystem::path& folder, BrokenChain kind) {
  const std::filesystem::path first = folder / "rel.bio";
  const auto part = [&](const std::string& name, PartFileSpec spec) {
    writeFile(folder / name, buildPartFile(spec));
  };
  switch (kind) {
    case BrokenChain::ForeignName:
      writeFile(first, firstPartOfPlainRelease("other_2.bio"));
      // The named file exists and is a valid last part, leaving its name as the only fault.
      part("other_2.bio", {});
      break;
    case BrokenChain::MissingPart:
      writeFile(first, firstPartOfPlainRelease(partName(2)));
      break;
    case BrokenChain::Loop:
      writeFile(first, firstPartOfPlainRelease(partName(2)));
      part(partName(2), {.nextPart = partName(3)});
      part(partName(3), {.nextPart = partName(2)});
      break;
    case BrokenChain::SlashInName:
      writeFile(first, firstPartOfPlainRelease("sub/" + partName(2)));
      part("sub/" + partName(2), {});
      break;
    case BrokenChain::ShortFile:
      writeFile(first, firstPartOfPlainRelease(partName(2)));
      // A size of 0x59 keeps offsets 0 to 0x58, so the file ends just before the last-part byte.
      part(partName(2), {.nextPart = {}, .size = kPartLastOffset});
      break;
    case BrokenChain::NameCutByEnd:
      // "rel_3.bio" has 9 characters, so part 2 is cut to 0x60 + 9 = 105 bytes: the name is
      // complete but the rest of its field is gone. Part 3 is still written, so a reader that
      // accepts the cut name would find it.
      writeFile(first, firstPartOfPlainRelease(partName(2)));
      part(partName(2),
           {.nextPart = partName(3), .size = 0x200, .truncateTo = kPartNameOffset + partName(3).size()});
      part(partName(3), {});
      break;
    case BrokenChain::TooManyParts: {
      std::vector<std::string> later;
      // Numbers 2 to 256 are 255 later parts, which with the first make 256.
      for (int number = 2; number <= 256; ++number) later.push_back(partName(number));
      writePartChain(folder, "rel.bio", firstPartOfPlainRelease(later.front()), later);
      break;
    }
  }
  return first;
}

}  // namespace fixture
