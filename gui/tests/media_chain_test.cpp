/*
 * Writes chains of BIOS part files to disk, lets BiosFileUtil follow them from the first part, and
 * checks the result code, the reason the chain ended and the names collected on the way. A table
 * supplies sound and broken chains, each with a function that writes its files and answers the
 * first part's path. Names read before a failure stay in the list, so the table states how far
 * each broken chain gets. A last test reads twice with one object, since the list belongs to the
 * object and has to be cleared by each read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/output/media/BiosFileUtil.h"
#include "testing/builders/PartFiles.h"

namespace gui_test {
namespace {

using qrn::gui::BiosFileUtil;
using ChainEnd = BiosFileUtil::ChainEnd;
using fixture::BrokenChain;

// The names as the reader lists them, in upper case and with both ends included. numbered(2, 255)
// gives 254 names, which with the first part make 255 parts.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> names;
  for (int number = from; number <= to; ++number) names.push_back("REL_" + std::to_string(number) + ".BIO");
  return names;
}

// One chain and what reading it must give. The names leave out the first part, so a single image
// expects an empty list.
struct ChainCase {
  const char* name;
  // Writes the parts into the folder; answers the first part.
  std::function<std::filesystem::path(const std::filesystem::path&)> write;
  HRESULT result;
  ChainEnd end;
  std::vector<std::string> names;
};

// GoogleTest prints a parameter through this function. Without it a failure would show the raw
// bytes of the struct.
void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

std::filesystem::path broken(const std::filesystem::path& folder, BrokenChain kind) {
  return fixture::writeBrokenChain(folder, kind);
}

// Writes a sound chain and answers the path of its first part, the form that ChainCase::write
// needs.
std::filesystem::path chainOf(const std::filesystem::path& folder, const std::string& first,
                              const std::vector<std::uint8_t>& firstPart,
                              const std::vector<std::string>& later) {
  fixture::writePartChain(folder, first, firstPart, later);
  return folder / first;
}

// The same names in lower case, for the files on disk. The difference from numbered() shows that
// the reader lists names in upper case.
std::vector<std::string> lowerNumbered(int from, int to) {
  std::vector<std::string> names;
  for (int number = from; number <= to; ++number) names.push_back("rel_" + std::to_string(number) + ".bio");
  return names;
}

// The result is S_OK only with ChainEnd::Complete. A name that is refused is not listed, but a
// part that is missing or too short is, because its name was read from the part before it.
const ChainCase kChainCases[] = {
    {"ASingleImageIsComplete",
     [](const auto& f) { return chainOf(f, "rel.bio", fixture::firstPartOfPlainRelease(""), {}); },
     S_OK,
     ChainEnd::Complete,
     {}},
    {"ASecondPartIsListedUpperCased",
     [](const auto& f) {
       // The first part names rel_2.bio in lower case and the list must hold REL_2.BIO.
       return chainOf(f, "REL.BIO", fixture::firstPartOfPlainRelease("rel_2.bio"), {"rel_2.bio"});
     },
     S_OK,
     ChainEnd::Complete,
     {"REL_2.BIO"}},
    {"AModuleImageLeadsThreeParts",
     [](const auto& f) {
       return chainOf(f, "rel.bio", fixture::firstPartOfModuleRelease("rel_2.bio"),
                      {"rel_2.bio", "rel_3.bio"});
     },
     S_OK,
     ChainEnd::Complete,
     {"REL_2.BIO", "REL_3.BIO"}},
    {"AForeignNameIsRefused",
     [](const auto& f) { return broken(f, BrokenChain::ForeignName); },
     E_FAIL,
     ChainEnd::RefusedName,
     {}},
    {"AMissingPartStaysListed",
     [](const auto& f) { return broken(f, BrokenChain::MissingPart); },
     E_FAIL,
     ChainEnd::MissingPart,
     {"REL_2.BIO"}},
    {"ALoopEnds",
     [](const auto& f) { return broken(f, BrokenChain::Loop); },
     E_FAIL,
     ChainEnd::RefusedName,
     {"REL_2.BIO", "REL_3.BIO"}},
    {"AFolderInANameIsRefused",
     [](const auto& f) { return broken(f, BrokenChain::SlashInName); },
     E_FAIL,
     ChainEnd::RefusedName,
     {}},
    {"APartShorterThan90BytesFails",
     [](const auto& f) { return broken(f, BrokenChain::ShortFile); },
     E_FAIL,
     ChainEnd::Unreadable,
     {"REL_2.BIO"}},
    {"ANameCutByTheEndOfTheFileIsWhatWasRead",
     [](const auto& f) { return broken(f, BrokenChain::NameCutByEnd); },
     S_OK,
     ChainEnd::Complete,
     {"REL_2.BIO", "REL_3.BIO"}},
    {"A256thPartIsRefused", [](const auto& f) { return broken(f, BrokenChain::TooManyParts); }, E_FAIL,
     ChainEnd::RefusedName, numbered(2, 255)},
    {"255PartsAreComplete",
     [](const auto& f) {
       // The first part and 254 later ones make 255, the longest chain that is accepted. The case
       // with a 256th part expects the same 254 names, but with E_FAIL.
       return chainOf(f, "rel.bio", fixture::firstPartOfPlainRelease("rel_2.bio"), lowerNumbered(2, 255));
     },
     S_OK, ChainEnd::Complete, numbered(2, 255)},
    {"AMissingFirstPartIsUnreadable",
     [](const auto& f) { return f / "absent.bio"; },
     E_FAIL,
     ChainEnd::Unreadable,
     {}},
};

class PartChainTest : public GuiFixture, public ::testing::WithParamInterface<ChainCase> {};

// The count must equal the number of listed names, so it leaves out the first part as well: three
// files give 2.
TEST_P(PartChainTest, ReadsTheChainAsFarAsItGoes) {
  const std::filesystem::path parts = folder() / "release";
  std::filesystem::create_directories(parts);
  const std::filesystem::path first = GetParam().write(parts);
  BiosFileUtil chain;
  EXPECT_EQ(chain.ReadPartChain(first), GetParam().result);
  EXPECT_EQ(chain.chainEnd(), GetParam().end);
  EXPECT_EQ(chain.partNames(), GetParam().names);
  EXPECT_EQ(chain.partCount(), GetParam().names.size());
}

INSTANTIATE_TEST_SUITE_P(Chains, PartChainTest, ::testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first read fails and leaves REL_2.BIO in the list. The first part is then written again
// without a following name, so the list can be empty only if the second read cleared it.
TEST_F(GuiFixture, AChainReadAgainStartsWithAnEmptyList) {
  const std::filesystem::path parts = folder() / "release";
  fixture::writeBrokenChain(parts, BrokenChain::MissingPart);
  BiosFileUtil chain;
  EXPECT_EQ(chain.ReadPartChain(parts / "rel.bio"), E_FAIL);
  fixture::writePartChain(parts, "rel.bio", fixture::firstPartOfPlainRelease(""), {});
  EXPECT_EQ(chain.ReadPartChain(parts / "rel.bio"), S_OK);
  EXPECT_TRUE(chain.partNames().empty());
}

}  // namespace
}  // namespace gui_test
