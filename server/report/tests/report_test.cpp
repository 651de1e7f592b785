// The report's fixed blocks under a fixed clock, and the 8-bit output rules.

#include "server/report/Report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ComBSTR.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/TempFile.h"

namespace {

std::tm at(int hour, int minute) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 2;  // March
  time.tm_mday = 5;
  time.tm_wday = 4;  // Thursday
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = 9;
  return time;
}

struct ReportUnderTest {
  CComPtr<IReport> report;
  CReport* impl = nullptr;
  fixture::TempFile file{{}, "report.txt"};
  ReportUnderTest() {
    EXPECT_EQ(CReport::CreateInstance(&report), S_OK);
    impl = static_cast<CReport*>(report.p);
  }
  std::string generate(LONG mask, HRESULT expected = S_OK) {
    EXPECT_EQ(report->GenerateReport(CComBSTR(file.wide().c_str()), mask), expected);
    std::ifstream in(file.path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

const std::string kStars(79, '*');

TEST(Report, MaskZeroWritesTitleMySystemAndClosingOnly) {
  ReportUnderTest r;
  r.impl->m_clock = [] { return at(9, 7); };
  r.impl->SetMapFilePath(CComBSTR(u"C:\\rel\\board.qrn"));
  r.impl->SetBiosId(CComBSTR(u"BOARD.86A.0042"));
  r.impl->SetBuildDate(nullptr);
  const std::string expected =
      "           T A V I X \xae   Q U A R N E L\r\n\r\n                    S E L V A N E\r\n\r\n"
      "                         System Information Report\r\n"
      "                         Thu Mar 05 09:07:09 AM\r\n\r\n" +
      kStars + "\r\nMy System\r\n" + kStars + "\r\n\r\n" +
      "BIOS File Location\t C:\\rel\\board.qrn\r\nBIOS ID\t\t\t BOARD.86A.0042\r\nBIOS Date\t\t \r\n\r\n"
      "\r\n" +
      kStars + "\r\n\t\t\t\tEnd of Report\r\n" + kStars + "\r\n\r\n";
  EXPECT_EQ(r.generate(0), expected);
}

TEST(Report, HourIsWrittenInTwelveHourFormWithItsMarker) {
  const struct {
    int hour, minute;
    const char* shown;
  } cases[] = {
      {12, 30, "12:30:09 PM"}, {0, 30, "12:30:09 AM"}, {13, 5, "01:05:09 PM"}, {11, 59, "11:59:09 AM"}};
  for (const auto& c : cases) {
    ReportUnderTest r;
    r.impl->m_clock = [&] { return at(c.hour, c.minute); };
    const std::string text = r.generate(0);
    EXPECT_NE(text.find(std::string("Thu Mar 05 ") + c.shown + "\r\n"), std::string::npos) << c.shown;
  }
}

TEST(Report, TextOutsideTheCodePageFailsAndKeepsWhatWasWritten) {
  ReportUnderTest r;
  r.impl->m_clock = [] { return at(9, 7); };
  r.impl->SetMapFilePath(CComBSTR(u"C:\\\u4e2d.qrn"));
  const std::string text = r.generate(0, E_FAIL);
  EXPECT_NE(text.find("My System"), std::string::npos);
  EXPECT_EQ(text.find("BIOS ID"), std::string::npos);
}

TEST(Report, CodePageCharactersAboveAsciiAreWrittenAsTheirByte) {
  ReportUnderTest r;
  r.impl->m_clock = [] { return at(9, 7); };
  r.impl->SetBiosId(CComBSTR(u"\u20ac\u00e9"));
  EXPECT_NE(r.generate(0).find("BIOS ID\t\t\t \x80\xe9\r\n"), std::string::npos);
}

TEST(Report, UnopenableFileFailsAndNullSettersAreRefused) {
  ReportUnderTest r;
  EXPECT_EQ(r.report->GenerateReport(CComBSTR(u"/nonexistent-folder/x/report.txt"), 0), E_FAIL);
  EXPECT_EQ(r.impl->SetCmos(nullptr), E_POINTER);
  EXPECT_EQ(r.impl->SetFlex(nullptr), E_POINTER);
}

TEST(Report, AReadOnlyFileOrFolderIsRefusedWithNothingWritten) {
  const std::string old = "the report that was here\r\n";
  for (const bool lockFolder : {false, true}) {
    SCOPED_TRACE(lockFolder ? "read-only folder" : "read-only file");
    ReportUnderTest r;
    std::ofstream(r.file.path(), std::ios::binary) << old;
    // Root passes every access check; the owner's write bit still decides.
    const std::filesystem::path locked = lockFolder ? r.file.path().parent_path() : r.file.path();
    const auto mode = std::filesystem::status(locked).permissions();
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    r.impl->m_clock = [] { return at(9, 7); };
    const std::string text = r.generate(0, E_FAIL);
    std::filesystem::permissions(locked, mode);
    EXPECT_EQ(text, old);
  }
}

// The report is written beside the old one and replaces it only when whole.
TEST(Report, AWriteThatFailsLeavesTheOldReportWholeAndNoTemporary) {
  const std::string old = "the report that was here\r\n";
  ReportUnderTest r;
  std::ofstream(r.file.path(), std::ios::binary) << old;
  r.impl->m_clock = [] { return at(9, 7); };
  std::string text;
  {
    const fixture::ScopedFileSizeLimit limit(100);  // the report is larger
    text = r.generate(0, E_FAIL);
  }
  EXPECT_EQ(text, old);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(r.file.path().parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"report.txt"});
}

}  // namespace
