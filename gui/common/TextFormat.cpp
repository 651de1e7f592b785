/*
 * Walks the pattern once from left to right, copying ordinary characters and replacing each known
 * specifier with the next argument. Inserted text goes straight to the output and is not scanned
 * again, so a file named a%d.bio comes out unchanged and uses up no argument.
 */
#include "gui/common/TextFormat.h"

#include <QLocale>
#include <array>
#include <string_view>

namespace qrn::gui {
namespace {

template <typename T>
const T* argumentAs(const FormatArgument* argument) {
  return argument ? std::get_if<T>(argument) : nullptr;
}

// kind is the specifier's last letter. The type must match exactly: an int given to %u yields
// empty text, as get_if converts nothing.
QString number(const FormatArgument* argument, char kind) {
  switch (kind) {
    case 's':
      if (const auto* text = argumentAs<QString>(argument)) return *text;
      break;
    case 'd':
      if (const auto* value = argumentAs<int>(argument)) return QString::number(*value);
      break;
    case 'u':
      if (const auto* value = argumentAs<unsigned>(argument)) return QString::number(*value);
      break;
    case 'f':
      // Always the C locale's decimal point, whatever the user's locale.
      if (const auto* value = argumentAs<double>(argument)) return QLocale::c().toString(*value, 'f', 2);
      break;
  }
  return {};
}

}  // namespace

QString formatText(const QString& pattern, std::initializer_list<FormatArgument> arguments) {
  constexpr std::array<std::u16string_view, 4> kSpecifiers = {u"%s", u"%d", u"%u", u"%.2f"};
  QString out;
  out.reserve(pattern.size());
  const FormatArgument* next = arguments.begin();
  const std::u16string_view text(reinterpret_cast<const char16_t*>(pattern.utf16()),
                                 static_cast<std::size_t>(pattern.size()));
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != u'%') {
      out.append(QChar(text[at++]));
      continue;
    }
    if (text.substr(at, 2) == u"%%") {
      out.append(QLatin1Char('%'));
      at += 2;
      continue;
    }
    bool matched = false;
    for (std::u16string_view specifier : kSpecifiers) {
      if (text.substr(at, specifier.size()) != specifier) continue;
      // An argument is used up even when its kind is wrong, so later ones keep their places. Once
      // they run out, null makes the specifier empty.
      const FormatArgument* argument = next != arguments.end() ? next++ : nullptr;
      out.append(number(argument, static_cast<char>(specifier.back())));
      at += specifier.size();
      matched = true;
      break;
    }
    if (!matched) out.append(QChar(text[at++]));
  }
  return out;
}

}  // namespace qrn::gui
