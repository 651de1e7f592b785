// qrn-product-key: writes the product key that the GUI reads (the package
// version and the folder of the maker's DOS tool) into the system registry
// file, for every user of the machine. The installer runs it.
//   qrn-product-key <DOS tool folder>

#include <cstdio>
#include <string>

#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "productkey/ProductKey.h"
#include "tools/common/CommandLine.h"

int main(int argc, char** argv) {
  const ToolSyntax syntax{"qrn-product-key", "<DOS tool folder>", {}, 1, 1};
  ToolArguments arguments;
  if (const auto exitCode = readToolArguments(argc, argv, syntax, arguments)) return *exitCode;
  const std::string& folder = arguments.operands[0];
  if (folder.empty()) return refuseToolArguments(syntax, "the DOS tool folder is empty");
  RegistrySetChangedFile(RegistryFileChoice::System);
  const LONG status = WriteProductKey(utf8ToUtf16(QRN_PACKAGE_VERSION), utf8ToUtf16(folder));
  if (status != ERROR_SUCCESS) {
    std::fprintf(stderr, "qrn-product-key: the registry answered %d\n", static_cast<int>(status));
    return 1;
  }
  return 0;
}
