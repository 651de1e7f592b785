#include "imaging/core/ImageTagValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "imaging/core/Archive.h"
#include "platform/TextCodec.h"

CImageTagValue CImageTagValue::MakeNull() {
  CImageTagValue v;
  v.kind_ = Null;
  return v;
}

CImageTagValue CImageTagValue::FromInt(LONG v) {
  CImageTagValue t;
  t.kind_ = Int;
  t.value_ = v;
  return t;
}

CImageTagValue CImageTagValue::FromDouble(double v) {
  CImageTagValue t;
  t.kind_ = Double;
  t.value_ = v;
  return t;
}

CImageTagValue CImageTagValue::FromDate(DATE v) {
  CImageTagValue t = FromDouble(v);
  t.kind_ = Date;
  return t;
}

CImageTagValue CImageTagValue::FromString(std::u16string v) {
  CImageTagValue t;
  t.kind_ = String;
  t.value_ = std::move(v);
  return t;
}

std::optional<double> CImageTagValue::ToDouble() const {
  switch (kind_) {
    case Int:
      return static_cast<double>(std::get<LONG>(value_));
    case Double:
    case Date:
      return std::get<double>(value_);
    case String: {
      const std::string text = utf16ToUtf8(std::get<std::u16string>(value_));
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
      return v;
    }
    default:
      return std::nullopt;
  }
}

std::optional<LONG> CImageTagValue::ToInt() const {
  if (kind_ == Int) return std::get<LONG>(value_);
  const std::optional<double> v = ToDouble();
  if (!v) return std::nullopt;
  const double rounded = std::nearbyint(*v);
  if (rounded < std::numeric_limits<LONG>::min() || rounded > std::numeric_limits<LONG>::max())
    return std::nullopt;
  return static_cast<LONG>(rounded);
}

std::optional<DATE> CImageTagValue::ToDate() const { return ToDouble(); }

std::optional<std::u16string> CImageTagValue::ToString() const {
  switch (kind_) {
    case String:
      return std::get<std::u16string>(value_);
    case Int:
      return utf8ToUtf16(std::to_string(std::get<LONG>(value_)));
    case Double:
    case Date: {
      char text[32];
      std::snprintf(text, sizeof text, "%.15g", std::get<double>(value_));
      return utf8ToUtf16(text);
    }
    default:
      return std::nullopt;
  }
}

void CImageTagValue::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<WORD>(kind_);
    if (kind_ == Int) ar << std::get<LONG>(value_);
    if (kind_ == Double || kind_ == Date) ar << std::get<double>(value_);
    if (kind_ == String) ar << std::get<std::u16string>(value_);
    return;
  }
  WORD kind = 0;
  ar >> kind;
  switch (kind) {
    case Empty:
      *this = CImageTagValue();
      break;
    case Null:
      *this = MakeNull();
      break;
    case Int: {
      LONG v = 0;
      ar >> v;
      *this = FromInt(v);
      break;
    }
    case Double:
    case Date: {
      double v = 0;
      ar >> v;
      *this = kind == Date ? FromDate(v) : FromDouble(v);
      break;
    }
    case String: {
      std::u16string v;
      ar >> v;
      *this = FromString(std::move(v));
      break;
    }
    default:
      AfxThrowArchiveException(CArchiveException::badSchema);
  }
}
