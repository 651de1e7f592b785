#pragma once
// The product key's values as the GUI shows them (productkey/ProductKey.h).

#include <QString>

namespace qrn::gui {

class ProductKey {
 public:
  // "PackageVersion" read into 50 bytes: at most 24 characters; a missing key
  // or value, or a longer or non-text value, gives empty text.
  static QString packageVersion();
  // "DOS Location" read into 260 bytes: at most 129 characters, else empty.
  static QString dosLocation();

  // A text value of the key read into a buffer of `bufferBytes` bytes.
  static QString readText(const char16_t* valueName, unsigned bufferBytes);
};

}  // namespace qrn::gui
