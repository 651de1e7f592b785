/*
 * Writes a plain-text system report: a dated title and the BIOS identity, then sections for
 * SMBIOS, setup, fan control and flex modules, and a closing banner. The setters supply the data
 * sources and strings and must run before GenerateReport, which passes one ReportWriter through
 * the sections in that order. An optional section appears when its mask bit is set and its source
 * is present. Setup and fan control are trees walked by recursion, with the root's name kept in a
 * member so that deeper calls can recognise it. Failures travel back as HRESULTs and stop the
 * sections that follow.
 */
#include "server/report/Report.h"

#include <array>
#include <new>
#include <string>
#include <utility>

#include "platform/ComVariant.h"
#include "platform/Variant.h"
#include "server/common/ListWalk.h"
#include "server/report/ReportWriter.h"
#include "server/typelib/SubsystemMask.h"

namespace {

constexpr std::u16string_view kStarLine =
    u"*******************************************************************************";
constexpr std::u16string_view kBanner =
    u"           T A V I X \u00ae   Q U A R N E L\n\n                    S E L V A N E";
constexpr std::u16string_view kTitleIndent = u"                         ";
// Limits the recursion of both group writers. The root is depth 0, so groups down to depth 64 are
// written and one at 65 makes the report fail; a tree that loops back on itself therefore ends in
// an error instead of exhausting the stack.
constexpr int kMaxDepth = 64;

std::u16string textOf(const CComBSTR& text) { return std::u16string(text.view()); }

// Widens char by char without decoding, so it is right for 7-bit text alone.
std::u16string ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Fills up to the column but never cuts. Text already past it stays whole and pushes the next
// field to the right.
void padTo(std::u16string& line, std::size_t column) {
  if (line.size() < column) line.append(column - line.size(), u' ');
}

HRESULT banner(ReportWriter& out, std::u16string_view title) {
  std::u16string text(kStarLine);
  text += u'\n';
  text += title;
  text += u'\n';
  text += kStarLine;
  text += u"\n\n";
  return out.write(text);
}

// The classic calendar form "Www Mmm dd hh:mm:ss yyyy" up to the seconds.
std::u16string calendarUpToSeconds(const std::tm& time, int hour) {
  // The remainders here and below keep the table indices in range even for a tm with odd values,
  // since a negative number becomes a large unsigned one first.
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buffer[32];
  // Ordinary values give exactly 19 characters, as in "Sun Aug 05 01:07:09". The hour comes
  // separately because the caller has already turned it into the 12-hour form.
  std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d",
                kDays[static_cast<unsigned>(time.tm_wday) % 7],
                kMonths[static_cast<unsigned>(time.tm_mon) % 12], time.tm_mday % 100, hour, time.tm_min % 100,
                time.tm_sec % 100);
  return ascii(buffer);
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// A blank line after a list that ran out (a next that handed out nothing),
// not after one whose end the list announced.
HRESULT blankLineIfRanOut(ReportWriter& out, ListEnd end) {
  return end == ListEnd::NextGaveNone ? out.write(u"\n") : S_OK;
}

// A blank line sets off children that open with a setting of choices.
HRESULT setOffChildren(ReportWriter& out, IGroupNode* first) {
  VARIANT_BOOL firstHasSettings = VARIANT_FALSE;
  // A failed query merely omits the blank line. The error is not lost, as writeSetupGroup asks the
  // same child again and returns the failure.
  if (FAILED(first->get_HasSettings(&firstHasSettings)) || !firstHasSettings) return S_OK;
  CComPtr<ISettingList> settings;
  CComPtr<ISettingNode> setting;
  VARIANT_BOOL choices = VARIANT_FALSE;
  // Each step needs the one before it, and the null checks cover calls that succeed without
  // handing out an object.
  if (SUCCEEDED(first->get_SettingList(&settings)) && settings && SUCCEEDED(settings->GetFirst(&setting)) &&
      setting && SUCCEEDED(setting->get_HasChoices(&choices)) && choices)
    return out.write(u"\n");
  return S_OK;
}

// A fan-control setting's row: its name in a column of 27 and its value.
HRESULT writeThermSettingRow(ReportWriter& out, const std::u16string& indent, IThermSetting* setting) {
  CComBSTR name;
  CComVariant value, text;
  HRESULT hr = setting->get_Name(&name);
  if (SUCCEEDED(hr)) hr = setting->get_Value(&value);
  // The value may be of various types and is turned into text here. All reading and converting
  // comes before the first write, so a setting that fails leaves no partial row.
  if (SUCCEEDED(hr)) hr = VariantChangeType(&text, &value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  std::u16string padded = textOf(name);
  padTo(padded, 27);
  // A null BSTR stands for an empty string, but building a u16string from a null pointer is
  // undefined, hence the test before it is used.
  const BSTR valueText = text.vt == VT_BSTR ? text.bstrVal : nullptr;
  hr = out.write(indent);
  if (SUCCEEDED(hr))
    hr = out.writeBounded(padded + u"\t\t" + (valueText ? std::u16string(valueText) : std::u16string()));
  if (SUCCEEDED(hr)) hr = out.write(u"\n");
  return hr;
}

}  // namespace

// This setter and the three after it refuse null with E_POINTER and keep the object set earlier,
// so a source cannot be cleared through them.
HRESULT CReport::SetCmos(ICmos* p) { return p ? (m_spCmos = p, S_OK) : E_POINTER; }
HRESULT CReport::SetSmbiosList(ISmbiosList* p) { return p ? (m_spSmbiosList = p, S_OK) : E_POINTER; }
HRESULT CReport::SetTherm(ITherm* p) { return p ? (m_spTherm = p, S_OK) : E_POINTER; }
HRESULT CReport::SetFlex(IFlex* p) { return p ? (m_spFlex = p, S_OK) : E_POINTER; }
HRESULT CReport::SetBiosVersion(BSTR text) {
  m_bstrBiosVersion = text;
  return S_OK;
}
HRESULT CReport::SetBuildDate(BSTR text) {
  m_bstrBuildDate = text;
  return S_OK;
}
HRESULT CReport::SetMapFilePath(BSTR text) {
  m_bstrMapFilePath = text;
  return S_OK;
}
HRESULT CReport::SetBiosId(BSTR text) {
  m_bstrBiosId = text;
  return S_OK;
}
HRESULT CReport::SetIniFilePath(BSTR text) {
  m_bstrIniFilePath = text;
  return S_OK;
}

HRESULT CReport::GenerateReport(BSTR bstrFileName, LONG lSubSystemMask) {
  return writeReportFile(bstrFileName, [&](ReportWriter& out) {
    HRESULT hr = writeTitle(out);
    if (SUCCEEDED(hr)) hr = writeMySystem(out);
    // A requested section whose source was never set is skipped without an error, here and in the
    // three lines below.
    if (SUCCEEDED(hr) && (lSubSystemMask & SUB_SYS_MASK_SMBIOS) && m_spSmbiosList) hr = writeSmbios(out);
    if (SUCCEEDED(hr) && (lSubSystemMask & SUB_SYS_MASK_CMOS) && m_spCmos) hr = writeSetup(out);
    if (SUCCEEDED(hr) && (lSubSystemMask & SUB_SYS_MASK_ENVCTL) && m_spTherm) hr = writeTherm(out);
    if (SUCCEEDED(hr) && (lSubSystemMask & SUB_SYS_MASK_FLEX) && m_spFlex) hr = writeModules(out);
    // The closing banner is written only after every section has succeeded, so its presence marks
    // a complete report.
    if (SUCCEEDED(hr)) {
      std::u16string closing = u"\n";
      closing += kStarLine;
      closing += u"\n\t\t\t\tEnd of Report\n";
      closing += kStarLine;
      closing += u"\n\n";
      hr = out.write(closing);
    }
    return hr;
  });
}

HRESULT CReport::writeTitle(ReportWriter& out) {
  // A clock, when set, replaces the system time, which makes the date line reproducible.
  const std::tm now = m_clock ? m_clock() : localNow();
  const bool afternoon = now.tm_hour >= 12;
  // The half of the day is taken from the 24-hour value above, before this conversion. Hour 0
  // becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
  int hour = now.tm_hour > 12 ? now.tm_hour - 12 : now.tm_hour;
  if (hour == 0) hour = 12;
  std::u16string text(kBanner);
  text += u"\n\n";
  text += kTitleIndent;
  text += u"System Information Report\n";
  HRESULT hr = out.write(text);
  if (FAILED(hr)) return hr;
  std::u16string date = calendarUpToSeconds(now, hour).substr(0, 19);
  date += afternoon ? u" PM\n" : u" AM\n";
  hr = out.write(kTitleIndent);
  if (SUCCEEDED(hr)) hr = out.writeBounded(date);
  if (SUCCEEDED(hr)) hr = out.write(u"\n");
  return hr;
}

HRESULT CReport::writeMySystem(ReportWriter& out) {
  HRESULT hr = banner(out, u"My System");
  if (SUCCEEDED(hr)) hr = out.writeBounded(u"BIOS File Location\t " + textOf(m_bstrMapFilePath));
  if (SUCCEEDED(hr)) hr = out.write(u"\n");
  if (SUCCEEDED(hr)) hr = out.writeBounded(u"BIOS ID\t\t\t " + textOf(m_bstrBiosId));
  if (SUCCEEDED(hr)) hr = out.write(u"\n");
  if (SUCCEEDED(hr)) hr = out.writeBounded(u"BIOS Date\t\t " + textOf(m_bstrBuildDate));
  if (SUCCEEDED(hr)) hr = out.write(u"\n\n");
  return hr;
}

HRESULT CReport::writeSmbios(ReportWriter& out) {
  HRESULT hr = banner(out, u"SMBIOS");
  if (FAILED(hr)) return hr;
  // No list end is requested here, so a list without a first node is not turned into an error as
  // it is for setup groups.
  hr = walkAskingEndAfterNext<ISmbiosNode>(m_spSmbiosList.p, [&](ISmbiosNode* node) {
    CComBSTR name, value;
    HRESULT got = node->get_DisplayName(&name);
    if (SUCCEEDED(got)) got = node->get_Value(&value);
    if (FAILED(got)) return got;
    std::u16string row = textOf(name);
    padTo(row, 29);
    row += textOf(value);
    row += u'\n';
    return out.write(row);
  });
  if (FAILED(hr)) return hr;
  return out.write(u"\n");
}

HRESULT CReport::writeSetup(ReportWriter& out) {
  CComPtr<IGroupNode> root;
  HRESULT hr = m_spCmos->get_DataTree(&root);
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  // Emptied first because get_Name stores a new string through the address; on a second report the
  // old one would otherwise be overwritten without being freed.
  m_bstrSetupRootName.Empty();
  hr = root->get_Name(&m_bstrSetupRootName);
  if (FAILED(hr)) return hr;
  hr = banner(out, textOf(m_bstrSetupRootName));
  if (SUCCEEDED(hr)) {
    // "Lock/" and "Hide" start at column 60 and "Advanced" at 71 (60 + 4 + 7). The marks in
    // writeSettingRow stand at 62 and 74, so the two places must be changed together.
    std::u16string heads(60, u' ');
    heads += u"Lock/\n";
    heads.append(60, u' ');
    heads += u"Hide       Advanced\n";
    hr = out.write(heads);
  }
  if (FAILED(hr)) return hr;
  return writeSetupGroup(out, root, 0);
}

// Writes a group before its descendants: its name, its own settings, then each child by recursion.
// Setup names are not indented by depth.
HRESULT CReport::writeSetupGroup(ReportWriter& out, IGroupNode* group, int depth) {
  if (depth > kMaxDepth) return E_FAIL;
  CComBSTR name;
  HRESULT hr = group->get_Name(&name);
  if (FAILED(hr)) return hr;
  // The root's name already stands in the banner. The comparison is by name, not by object, so a
  // deeper group with the same name gets no heading line either.
  if (!(name == m_bstrSetupRootName)) {
    hr = out.write(textOf(name) + u"\n");
    if (FAILED(hr)) return hr;
  }
  VARIANT_BOOL has = VARIANT_FALSE;
  hr = group->get_HasSettings(&has);
  if (FAILED(hr)) return hr;
  if (has) {
    CComPtr<ISettingList> settings;
    hr = group->get_SettingList(&settings);
    if (FAILED(hr)) return hr;
    if (!settings) return E_FAIL;
    ListEnd end{};
    hr = walkAskingEndBeforeNext<ISettingNode>(
        settings.p, [&](ISettingNode* setting) { return writeSettingRow(out, setting); }, &end);
    // The group said it has settings, so a list without a first one contradicts it and counts as a
    // failure. The children below are held to the same rule.
    if (SUCCEEDED(hr) && end == ListEnd::NoFirst) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = blankLineIfRanOut(out, end);
    if (FAILED(hr)) return hr;
  }
  hr = group->get_HasChildren(&has);
  if (FAILED(hr)) return hr;
  if (!has) return S_OK;
  CComPtr<IGroupList> children;
  hr = group->get_ChildList(&children);
  if (FAILED(hr)) return hr;
  if (!children) return E_FAIL;
  bool first = true;
  ListEnd end{};
  hr = walkAskingEndAfterNext<IGroupNode>(
      children.p,
      [&](IGroupNode* child) {
        // The exchange yields true once, for the first child, so at most one blank line is put
        // between this group's settings and its children.
        const HRESULT blank = std::exchange(first, false) ? setOffChildren(out, child) : S_OK;
        return FAILED(blank) ? blank : writeSetupGroup(out, child, depth + 1);
      },
      &end);
  if (FAILED(hr)) return hr;
  return end == ListEnd::NoFirst ? E_FAIL : S_OK;
}

HRESULT CReport::writeSettingRow(ReportWriter& out, ISettingNode* setting) {
  CComBSTR name, choiceName;
  CComPtr<IChoiceNode> choice;
  VARIANT_BOOL locked = VARIANT_FALSE, hidden = VARIANT_FALSE;
  SHORT advanced = 0;
  HRESULT hr = setting->get_Name(&name);
  if (SUCCEEDED(hr)) hr = setting->get_CurrentChoice(&choice);
  // A setting may have no current choice. Its name is then not asked for, and the row gets spaces
  // in that column.
  if (SUCCEEDED(hr) && choice) hr = choice->get_Name(&choiceName);
  if (SUCCEEDED(hr)) hr = setting->get_Locked(&locked);
  if (SUCCEEDED(hr)) hr = setting->get_Hidden(&hidden);
  if (SUCCEEDED(hr)) hr = setting->get_Advanced(&advanced);
  if (FAILED(hr)) return hr;
  std::u16string row;
  padTo(row, 2);
  // The trailing space keeps fields apart when a name overruns its column: a name of 35 characters
  // ends at 37, so the choice starts at 38 instead of 33.
  row += textOf(name) + u" ";
  padTo(row, 33);
  row += choice ? textOf(choiceName) + u" " : u"  ";
  padTo(row, 62);
  // Locked takes precedence: a setting both locked and hidden shows "Lock" alone.
  row += locked ? u"Lock " : hidden ? u"Hide " : u"  ";
  padTo(row, 74);
  if (advanced) row += u"Adv ";
  row += u'\n';
  return out.write(row);
}

HRESULT CReport::writeTherm(ReportWriter& out) {
  CComPtr<IThermGroup> root;
  HRESULT hr = m_spTherm->get_DataTree(&root);
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  m_bstrThermRootName.Empty();
  hr = root->get_Name(&m_bstrThermRootName);
  if (FAILED(hr)) return hr;
  hr = banner(out, textOf(m_bstrThermRootName));
  if (FAILED(hr)) return hr;
  return writeThermGroup(out, root, u"", 0);
}

// Unlike the setup tree, child groups come before the group's own settings. The root adds no
// indent and each named level adds three spaces: for a group A under the root and B under A, A
// starts at column 0, B at 3 and B's settings at 6.
HRESULT CReport::writeThermGroup(ReportWriter& out, IThermGroup* group, const std::u16string& indent,
                                 int depth) {
  if (depth > kMaxDepth) return E_FAIL;
  CComBSTR name;
  HRESULT hr = group->get_Name(&name);
  if (FAILED(hr)) return hr;
  std::u16string own;
  if (!(name == m_bstrThermRootName)) {
    hr = out.write(indent + textOf(name) + u"\n");
    if (FAILED(hr)) return hr;
    own = indent + u"   ";
  }
  VARIANT_BOOL has = VARIANT_FALSE;
  hr = group->get_HasChildren(&has);
  if (FAILED(hr)) return hr;
  if (has) {
    CComPtr<IThermGroupList> children;
    hr = group->get_ChildList(&children);
    if (FAILED(hr)) return hr;
    // A missing child list is tolerated here, as is a missing setting list below, whereas
    // writeSetupGroup returns E_FAIL for either.
    if (children) {
      ListEnd end{};
      hr = walkAskingEndBeforeNext<IThermGroup>(
          children.p, [&](IThermGroup* child) { return writeThermGroup(out, child, own, depth + 1); }, &end);
      if (SUCCEEDED(hr)) hr = blankLineIfRanOut(out, end);
      if (FAILED(hr)) return hr;
    }
  }
  hr = group->get_HasSettings(&has);
  if (FAILED(hr)) return hr;
  if (!has) return S_OK;
  CComPtr<IThermSettingList> settings;
  hr = group->get_SettingList(&settings);
  if (FAILED(hr)) return hr;
  if (!settings) return S_OK;
  ListEnd end{};
  hr = walkAskingEndBeforeNext<IThermSetting>(
      settings.p, [&](IThermSetting* setting) { return writeThermSettingRow(out, own, setting); }, &end);
  if (FAILED(hr)) return hr;
  return blankLineIfRanOut(out, end);
}

HRESULT CReport::writeModules(ReportWriter& out) {
  HRESULT hr = banner(out, u"Flex Modules");
  // With tab stops every eight columns, five tabs and six spaces put the heading at column 46,
  // just before the answers at 47.
  if (SUCCEEDED(hr)) hr = out.write(u"\t\t\t\t\t      Included\n\n");
  if (FAILED(hr)) return hr;
  CComPtr<IFlexModuleList> list;
  hr = m_spFlex->get_OptionalModuleList(&list);
  if (FAILED(hr)) return hr;
  // Without a list the section still gets its heading and closing blank line.
  if (list) {
    hr = walkAskingEndAfterNext<IFlexModule>(list.p, [&](IFlexModule* module) {
      CComBSTR description;
      VARIANT_BOOL inUpdate = VARIANT_FALSE;
      HRESULT got = module->get_ShortDescription(&description);
      if (SUCCEEDED(got)) got = module->get_InUpdate(&inUpdate);
      if (FAILED(got)) return got;
      std::u16string row = textOf(description);
      // The answer has two possible columns. A description of 30 characters is padded to 47 and
      // one of 50 to 65; one of exactly 47, or of 65 and more, is followed by the answer directly.
      if (row.size() < 47)
        padTo(row, 47);
      else if (row.size() > 47 && row.size() < 65)
        padTo(row, 65);
      row += inUpdate ? u"Yes\n" : u"No\n";
      return out.write(row);
    });
    if (FAILED(hr)) return hr;
  }
  return out.write(u"\n");
}
