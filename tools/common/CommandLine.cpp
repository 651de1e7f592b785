/*
 * Sorts a tool's arguments into operands and options in one pass, then checks the operand count
 * against the syntax. An exit code in the answer means the run is over, and an empty answer means
 * the tool goes on. Every refusal here leaves through refuseToolArguments, which a tool can also
 * call for complaints of its own. Texts are printed with an explicit length, since a string_view
 * need not end in a null.
 */
#include "tools/common/CommandLine.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRefused = 2;

void writeUsage(std::FILE* out, const ToolSyntax& syntax) {
  std::fprintf(out, "usage: %.*s %.*s\n", static_cast<int>(syntax.name.size()), syntax.name.data(),
               static_cast<int>(syntax.usage.size()), syntax.usage.data());
}

bool isHelp(std::string_view argument) { return argument == "-h" || argument == "--help"; }
}  // namespace

bool ToolArguments::has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

std::optional<int> readToolArguments(int argc, char** argv, const ToolSyntax& syntax,
                                     ToolArguments& arguments) {
  arguments = {};
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // The empty test must precede front(), which needs a character; an empty argument thus counts
    // as an operand. A lone "-" does not, and is refused unless the syntax lists it.
    if (optionsEnded || argument.empty() || argument.front() != '-') {
      arguments.operands.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (isHelp(argument)) {
      // Help ends the loop at once, so a wrong operand count is not reported, but an unknown
      // option before it already was.
      writeUsage(stdout, syntax);
      if (!syntax.details.empty()) std::fwrite(syntax.details.data(), 1, syntax.details.size(), stdout);
      return 0;
    } else if (std::find(syntax.options.begin(), syntax.options.end(), argument) != syntax.options.end()) {
      arguments.options.emplace_back(argument);
    } else {
      return refuseToolArguments(syntax, "unknown option " + std::string(argument));
    }
  }
  const std::size_t count = arguments.operands.size();
  if (count < syntax.minOperands) return refuseToolArguments(syntax, "too few arguments");
  if (count > syntax.maxOperands) return refuseToolArguments(syntax, "too many arguments");
  return std::nullopt;
}

int refuseToolArguments(const ToolSyntax& syntax, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(syntax.name.size()), syntax.name.data(),
               static_cast<int>(message.size()), message.data());
  writeUsage(stderr, syntax);
  return kRefused;
}
