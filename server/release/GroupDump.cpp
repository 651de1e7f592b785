#include "server/release/GroupDump.h"

#include <cstdio>

#include "platform/TextCodec.h"
#include "platform/files/FileReplacement.h"

namespace {
const std::string kGroupRule(23, '-');

std::string ansi(const std::u16string& text) { return utf16ToAnsi(text); }

std::string format(const char* pattern, unsigned value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}
}  // namespace

void CGroupDump::Line(const std::string& indent, const std::string& text) { text_ += indent + text + "\r\n"; }

void CGroupDump::Item(const CMFItem& item, const std::string& indent, int index) {
  Line(indent, kGroupRule);
  Line(indent, format("Item %d : ", static_cast<unsigned>(index)) + ansi(item.GetPrompt()));
  Line(indent, kGroupRule);
  const GUID& g = item.GetGuid();
  std::string guid = format("%08X-", g.Data1) + format("%04X-", g.Data2) + format("%04X-", g.Data3);
  for (const BYTE b : g.Data4) guid += format("%02X", b);
  Line(indent, "Guid              : " + guid);
  Line(indent, "Help text         : " + ansi(item.GetHelp()));
  Line(indent, format("Offset            : 0x%X", item.GetOffset()));
  Line(indent, "Prompt text       : " + ansi(item.GetPrompt()));
  Line(indent, format("QuestionId        : 0x%X", item.GetQuestionId()));
  Line(indent, format("Width             : 0x%X", item.GetWidth()));
  Line(indent, format("Is advanced       : 0x%X", static_cast<unsigned>(item.IsAdvanced())));
  Line(indent, format("Is hidden         : 0x%X", static_cast<unsigned>(item.IsHidden())));
  Line(indent, format("Is locked         : 0x%X", static_cast<unsigned>(item.IsLocked())));
  const CMFChoiceList* choices = item.GetChoiceList();
  const LONG count = choices ? choices->GetCount() : 0;
  Line(indent, format("Number of choices : 0x%X", static_cast<unsigned>(count)));
  for (LONG c = 0; c < count; ++c) {
    const CMFChoice& choice = *choices->GetAt(c);
    Line(indent, "   -----------------------");
    Line(indent, format("   choice: %d : ", static_cast<unsigned>(c)) + ansi(choice.GetText()));
    Line(indent, "   -----------------------");
    Line(indent, "   Choice text      : " + ansi(choice.GetText()));
    Line(indent, format("   Value            : 0x%X", choice.GetValue()));
    Line(indent, format("   Is Default       : 0x%X", static_cast<unsigned>(choice.IsDefault())));
  }
}

void CGroupDump::Group(const CMFGroup& group, const std::string& indent, int index, bool subgroup) {
  if (subgroup) Line(indent, "");
  Line(indent, kGroupRule);
  Line(indent, format(subgroup ? "SubGroup %d : " : "Group %d : ", static_cast<unsigned>(index)) +
                   ansi(group.GetName()));
  Line(indent, kGroupRule);
  Line(indent, "Name            : " + ansi(group.GetName()));
  Line(indent, format("IsOrderedList   : %d", static_cast<unsigned>(group.IsOrderedList())));
  Line(indent, format("HasSubgroups    : %d", static_cast<unsigned>(group.HasSubgroups())));
  Line(indent, format("Number of items : %d", static_cast<unsigned>(group.GetItemCount())));
  for (LONG i = 0; i < group.GetItemCount(); ++i)
    Item(*group.GetItem(i), indent + "   ", static_cast<int>(i));
  const CMFGroupList* subgroups = group.GetSubgroups();
  for (LONG s = 0; subgroups && s < subgroups->GetCount(); ++s)
    Group(*subgroups->GetAt(s), indent + "      ", static_cast<int>(s), true);
}

HRESULT CGroupDump::Write(const CMFGroupList* groups, const std::filesystem::path& file) {
  if (!groups) return E_POINTER;
  CGroupDump dump;
  const std::string rule(49, '=');
  dump.Line("", rule);
  dump.Line("", "QRN GROUP DATA");
  dump.Line("", rule);
  dump.Line("", "");
  dump.Line("", format("Number of groups: %d", static_cast<unsigned>(groups->GetCount())));
  dump.Line("", "");
  for (LONG g = 0; g < groups->GetCount(); ++g) dump.Group(*groups->GetAt(g), "", static_cast<int>(g), false);
  int error = 0;
  return replaceFile(file.string(), dump.text_, error) ? S_OK : E_FAIL;
}
