/*
 * Reads numbers from text and writes reals and currency as text, with the decimal separator chosen
 * by the caller. parseNumber checks the syntax itself while rebuilding the text in ASCII, then
 * keeps a whole number exact through integerOf where it fits and uses a double otherwise. The
 * formatting functions work in ASCII first and widen the result.
 */
#include "platform/VariantText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace variant_detail {
namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string widen(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Positive values above the signed maximum become Unsigned. A magnitude that fits neither 64-bit
// form gives nullopt, and parseNumber then falls back to a double.
std::optional<Number> integerOf(bool negative, std::string_view digits) {
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (!negative) {
    if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return Number::ofSigned(static_cast<std::int64_t>(magnitude));
    return Number::ofUnsigned(magnitude);
  }
  if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return Number::ofSigned(-static_cast<std::int64_t>(magnitude));
  // The lowest signed value needs its own case, because its magnitude does not fit in std::int64_t
  // and could not be negated there.
  if (magnitude == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
    return Number::ofSigned(std::numeric_limits<std::int64_t>::min());
  return std::nullopt;
}
}  // namespace

// Integers beyond 2^53 may be rounded here, which is why toInteger works on s and u directly.
double Number::asReal() const {
  switch (kind) {
    case Kind::Signed:
      return static_cast<double>(s);
    case Kind::Unsigned:
      return static_cast<double>(u);
    case Kind::Real:
      break;
  }
  return r;
}

std::optional<Number> parseNumber(std::u16string_view text, char16_t decimalSeparator) {
  text = trimmed(text);
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading '+'; it is applied
  // again at the end.
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // The text rebuilt in ASCII with '.' as separator, for from_chars.
  std::string ascii;
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
    ascii.push_back(static_cast<char>(text[i]));
  bool whole = true;
  if (i < text.size() && text[i] == decimalSeparator) {
    whole = false;
    ascii.push_back('.');
    for (++i; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
      ascii.push_back(static_cast<char>(text[i]));
  }
  // One digit on either side of the separator is enough: ".5" and "5." pass, a lone separator does
  // not.
  if (mantissaDigits == 0) return std::nullopt;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    whole = false;
    ascii.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
      negativeExponent = text[i] == u'-';
      ascii.push_back(static_cast<char>(text[i++]));
    }
    if (i == text.size() || !isDigit(text[i])) return std::nullopt;
    for (; i < text.size() && isDigit(text[i]); ++i) ascii.push_back(static_cast<char>(text[i]));
  }
  // Leftover characters, such as grouping marks or a unit, make the whole text invalid.
  if (i != text.size()) return std::nullopt;
  if (whole) {
    if (auto exact = integerOf(negative, ascii)) return exact;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (end != ascii.data() + ascii.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range)
    value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  else if (error != std::errc())
    return std::nullopt;
  return Number::ofReal(negative ? -value : value);
}

std::u16string formatReal(double value, int significantDigits, char16_t decimalSeparator) {
  // Also catches negative zero, which would otherwise print with a minus sign.
  if (value == 0) return u"0";
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
  if (error != std::errc()) return u"0";
  std::u16string text = widen(std::string_view(buffer, end - buffer));
  for (char16_t& c : text) {
    if (c == u'e') c = u'E';
    if (c == u'.') c = decimalSeparator;
  }
  return text;
}

std::u16string formatCurrency(std::int64_t scaled, char16_t decimalSeparator) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no positive
  // signed counterpart.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::u16string text = widen(std::to_string(magnitude / 10000));
  std::uint64_t fraction = magnitude % 10000;
  if (fraction) {
    // Adding 10000 keeps the leading zeros: a scaled 10500 leaves 500, which becomes "10500", then
    // "0500", then "05", for "1.05". The fraction is not zero, so trimming stops before the string
    // is empty.
    std::string digits = std::to_string(fraction + 10000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += decimalSeparator;
    text += widen(digits);
  }
  return negative ? u"-" + text : text;
}

}  // namespace variant_detail
