#include "server/ini/IniLine.h"

#include <new>

#include "server/ini/IniLimits.h"

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

CIniLine* CIniLine::NewSection(CIniSection* section) {
  return new (std::nothrow) CIniLine(Section, section, nullptr, {});
}

CIniLine* CIniLine::NewKey(CIniKey* key) { return new (std::nothrow) CIniLine(Key, nullptr, key, {}); }

CIniLine* CIniLine::NewRaw(std::string text) {
  return new (std::nothrow) CIniLine(Raw, nullptr, nullptr, std::move(text));
}

bool CIniLine::EndsWithLineEnd() const { return kind_ != Raw || (!raw_.empty() && raw_.back() == '\n'); }

bool CIniLine::AppendTo(std::string& out) const {
  switch (kind_) {
    case Section:
      if (!section_) return false;
      out.append("[").append(section_->Name()).append("]").append(kLineEnd);
      return true;
    case Key:
      if (!key_) return false;
      out.append(std::string_view(key_->key).substr(0, IniLimits::WrittenKey))
          .append("=")
          .append(std::string_view(key_->value).substr(0, IniLimits::WrittenValue))
          .append(kLineEnd);
      return true;
    case Raw:
      // The text carries its own line end (read as LF); it is not doubled.
      if (EndsWithLineEnd()) {
        out.append(std::string_view(raw_).substr(0, raw_.size() - 1)).append(kLineEnd);
      } else {
        out.append(raw_);
      }
      return true;
  }
  return false;
}
