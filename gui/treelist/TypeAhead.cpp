#include "gui/treelist/TypeAhead.h"

namespace {

// The typed text is emptied this long after the last key.
constexpr int kTypeAheadResetMs = 500;

}  // namespace

CTypeAhead::CTypeAhead() {
  resetTimer_.setObjectName("typeAheadTimer");
  resetTimer_.setInterval(kTypeAheadResetMs);
  QObject::connect(&resetTimer_, &QTimer::timeout, [this] { typed_.clear(); });
}

int CTypeAhead::Type(int key, int rows, int focused, const std::function<QString(int row)>& rowText) {
  resetTimer_.stop();
  typed_ += QChar(key).toUpper();
  resetTimer_.start();
  const auto matches = [&](int row) { return rowText(row).toUpper().startsWith(typed_); };
  if (focused < 0) {
    for (int r = 0; r < rows; ++r)
      if (matches(r)) return r;
    return -1;
  }
  // Two or more characters may stay on the focused row; one moves on from it.
  if (typed_.size() >= 2 && matches(focused)) return focused;
  for (int step = 1; step < rows; ++step) {
    const int r = (focused + step) % rows;
    if (matches(r)) return r;
  }
  return -1;
}
