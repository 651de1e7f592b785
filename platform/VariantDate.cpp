/*
 * Converts between date text and the platform's date number, whose whole part counts days and
 * whose fraction is the time of day. Parsing moves one Scanner through the text, over an optional
 * date and then an optional time, and joins the two into a double. Formatting splits the double
 * again and leaves out a part that carries nothing. Both directions use day counts from 1 January
 * 1970, shifted by kEpochOffset, and neither depends on a locale.
 */
#include <cmath>
#include <string>

#include "platform/VariantText.h"

namespace variant_detail {
namespace {
// Day 0 of the platform's dates, counted from 1 January 1970.
constexpr std::int64_t kEpochOffset = -25569;
constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (the standard era-based conversion).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is made to start in March, which puts the leap day last. 1 January 1970 thus falls in
  // 1969, with era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Inverse of daysFromCivil. Day 0 gives yoe 369 and mp 10, which maps to month 1; January and
// February then add one to the March-based year, giving 1970.
Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

// month indexes the table and must be 1 to 12, which readDay checks first. February has 28 days in
// 1900 and 29 in 2000.
unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::u16string number(std::int64_t value, int width = 1) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return {text.begin(), text.end()};
}

// A small left-to-right reader of the date text.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}
  bool atEnd() const { return pos_ == text_.size(); }
  std::size_t position() const { return pos_; }
  void rewind(std::size_t position) { pos_ = position; }
  bool peek(char16_t c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool take(char16_t c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool skipBlanks() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (text_[pos_] == u' ' || text_[pos_] == u'\t')) ++pos_;
    return pos_ != start;
  }
  // Up to 9 digits; `digits` tells how many there were.
  bool integer(std::int64_t& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9' && digits < 9) {
      value = value * 10 + (text_[pos_++] - u'0');
      ++digits;
    }
    return digits > 0;
  }
  // upper must be in capitals, as only the scanned text is folded. The position moves only on a
  // full match, so a failed test for AM can be followed by one for PM.
  bool word(std::u16string_view upper) {
    if (text_.size() - pos_ < upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      char16_t c = text_[pos_ + i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
      if (c != upper[i]) return false;
    }
    pos_ += upper.size();
    return true;
  }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

std::optional<std::int64_t> readDay(Scanner& in) {
  const std::size_t start = in.position();
  std::int64_t a = 0, b = 0, c = 0;
  int digitsA = 0, digitsB = 0, digitsC = 0;
  if (!in.integer(a, digitsA)) return std::nullopt;
  std::int64_t year = 0, month = 0, day = 0;
  int yearDigits = 0;
  if (in.take(u'/')) {
    if (!in.integer(b, digitsB) || !in.take(u'/') || !in.integer(c, digitsC)) return std::nullopt;
    month = a, day = b, year = c, yearDigits = digitsC;
  } else if (in.take(u'-')) {
    if (!in.integer(b, digitsB) || !in.take(u'-') || !in.integer(c, digitsC)) return std::nullopt;
    year = a, month = b, day = c, yearDigits = digitsA;
  } else {
    // No date separator followed, so the digits are handed back: in "10:30" the 10 is the hour.
    in.rewind(start);
    return std::nullopt;
  }
  // The number of digits decides, not the value: "29" becomes 2029 and "30" becomes 1930, but
  // "0029" stays 29 and is refused below.
  if (yearDigits <= 2) year += year < 30 ? 2000 : 1900;
  if (year < 100 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > daysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;
  // Subtracting the negative offset makes 1 January 1970 day 25569.
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
}

std::optional<std::int64_t> readSeconds(Scanner& in) {
  std::int64_t hour = 0, minute = 0, second = 0;
  int digits = 0;
  if (!in.integer(hour, digits) || !in.take(u':') || !in.integer(minute, digits)) return std::nullopt;
  if (in.take(u':') && !in.integer(second, digits)) return std::nullopt;
  in.skipBlanks();
  const bool am = in.word(u"AM");
  const bool pm = !am && in.word(u"PM");
  if (am || pm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes hour 0 and 12 PM hour 12; the other PM hours gain 12.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}
}  // namespace

std::optional<double> parseDate(std::u16string_view text) {
  Scanner in(text);
  in.skipBlanks();
  const std::optional<std::int64_t> day = readDay(in);
  std::optional<std::int64_t> seconds;
  const bool separated = in.skipBlanks() || (day && in.take(u'T'));
  if (!in.atEnd() && (!day || separated)) seconds = readSeconds(in);
  in.skipBlanks();
  if (!in.atEnd() || (!day && !seconds)) return std::nullopt;
  const double days = static_cast<double>(day.value_or(0));
  const double fraction = static_cast<double>(seconds.value_or(0)) / kSecondsPerDay;
  // The time is added away from zero, so 6:00 on day -1 is -1.25, not -0.75.
  return days >= 0 ? days + fraction : days - fraction;
}

std::u16string formatDate(double date) {
  std::int64_t days = static_cast<std::int64_t>(std::trunc(date));
  // The absolute value undoes the sign rule of parseDate: -1.25 gives day -1 and 21600 seconds,
  // which is 6:00 AM.
  std::int64_t seconds = std::llround(std::fabs(date - static_cast<double>(days)) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds = 0;
    days += date < 0 ? -1 : 1;
  }
  std::u16string text;
  if (days != 0) {
    const Civil civil = civilFromDays(days + kEpochOffset);
    text = number(civil.month) + u"/" + number(civil.day) + u"/" + number(civil.year);
  }
  // Midnight is left out after a date, but day 0 prints no date and so needs its time: 36526 gives
  // "1/1/2000" and 0 gives "12:00:00 AM".
  if (seconds != 0 || days == 0) {
    const std::int64_t hour = seconds / 3600;
    const std::int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
    if (!text.empty()) text += u' ';
    text += number(hour12) + u":" + number(seconds / 60 % 60, 2) + u":" + number(seconds % 60, 2) +
            (hour < 12 ? u" AM" : u" PM");
  }
  return text;
}

}  // namespace variant_detail
