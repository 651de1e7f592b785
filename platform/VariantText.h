#pragma once
// Text forms of variant values: the numbers, currency and dates that
// VariantChangeType reads from and writes to BSTRs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace variant_detail {

// A number as exact as its source allows: whole numbers stay integers.
struct Number {
  enum class Kind { Signed, Unsigned, Real };
  Kind kind = Kind::Signed;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  double r = 0;

  static Number ofSigned(std::int64_t v) { return {Kind::Signed, v, 0, 0}; }
  static Number ofUnsigned(std::uint64_t v) { return {Kind::Unsigned, 0, v, 0}; }
  static Number ofReal(double v) { return {Kind::Real, 0, 0, v}; }
  double asReal() const;
  bool isZero() const { return kind == Kind::Signed ? s == 0 : kind == Kind::Unsigned ? u == 0 : r == 0; }
};

// Decimal text with surrounding blanks, an optional sign, the locale's decimal
// separator and an exponent ("-12", " 2.5 ", "1E+10"). No thousands separators.
// Nothing else parses; a value too large for a double becomes an infinity.
std::optional<Number> parseNumber(std::u16string_view text, char16_t decimalSeparator);
// The shortest form with at most `significantDigits` digits, as %G writes it
// ("13.33", "1E+10"), with the locale's decimal separator.
std::u16string formatReal(double value, int significantDigits, char16_t decimalSeparator);
// A currency value (scaled by 10000) with up to four decimals, trailing zeros dropped.
std::u16string formatCurrency(std::int64_t scaled, char16_t decimalSeparator);

// Dates count days from 30 December 1899; the fraction is the time of day.
// Text "M/D/YYYY", "YYYY-MM-DD", either followed by "h:mm[:ss] [AM|PM]", or the time alone.
std::optional<double> parseDate(std::u16string_view text);
// "M/D/YYYY h:mm:ss AM", without the date for day 0 and without the time at midnight.
std::u16string formatDate(double date);
// The range of dates the platform accepts: years 100 to 9999.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.999988426;

}  // namespace variant_detail
