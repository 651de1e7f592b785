#pragma once
// The command line of the project's tools, read one way for all of them:
// -h or --help writes the tool's usage to standard output and ends it with
// exit code 0; an argument that starts with '-' and is none of the tool's
// options, or too few or too many operands, ends it with a line saying so
// and the usage on standard error, exit code 2, before anything is written.
// "--" ends the options, so that an operand may start with '-'.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ToolSyntax {
  std::string_view name;                  // "qrn-regsvr"
  std::string_view usage;                 // what follows the name: "[-u] [--system] <library>"
  std::vector<std::string_view> options;  // the flags it takes: "-u", "--system"
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  std::string_view details = {};  // lines under the usage in its help, each ending with a newline
};

struct ToolArguments {
  std::vector<std::string> operands;
  std::vector<std::string> options;  // as given

  bool has(std::string_view option) const;
};

// Nothing when the tool goes on with `arguments`; else the exit code it ends with.
std::optional<int> readToolArguments(int argc, char** argv, const ToolSyntax& syntax,
                                     ToolArguments& arguments);

// Writes "<name>: <message>" and the usage to standard error; answers 2, the
// exit code of a refused command line.
int refuseToolArguments(const ToolSyntax& syntax, std::string_view message);
