#pragma once
// The one formatter for the string table's patterns: %s, %d, %u and %.2f
// (and %% for a percent sign), filled from typed arguments in order.

#include <QString>
#include <initializer_list>
#include <variant>

namespace qrn::gui {

using FormatArgument = std::variant<QString, int, unsigned, double>;

// A specifier whose argument is missing or of another kind becomes empty
// text; one that is not among the four is copied as it stands.
QString formatText(const QString& pattern, std::initializer_list<FormatArgument> arguments);

}  // namespace qrn::gui
