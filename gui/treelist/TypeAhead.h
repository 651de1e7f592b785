#pragma once
// Type-ahead over the rows' column-0 texts: each printable key adds its
// character to the typed text, which empties once the keys pause.

#include <QString>
#include <QTimer>
#include <functional>

class CTypeAhead {
 public:
  CTypeAhead();
  CTypeAhead(const CTypeAhead&) = delete;
  CTypeAhead& operator=(const CTypeAhead&) = delete;

  static bool IsTypeAheadKey(int key) { return key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde; }

  // Adds the key's character and answers the row whose text starts with the typed text, from the
  // row after the focused one (-1: none focused) round to it; -1 when none does.
  int Type(int key, int rows, int focused, const std::function<QString(int row)>& rowText);

  QString Text() const { return typed_; }
  QTimer* Timer() { return &resetTimer_; }

 private:
  QString typed_;
  QTimer resetTimer_;
};
