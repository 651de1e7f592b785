#pragma once
// The codec manager's file chooser and folder settings as the GUI provides
// them: the prompter's open-file dialog, with filters that match extensions
// whatever their case, and the shell's JPEG default folder.

#include <QString>

#include "imaging/codecs/ImageFileChooser.h"
#include "imaging/codecs/ImageSettings.h"

class QWidget;

namespace qrn::gui {

class Prompter;

class PrompterImageChooser : public IImageFileChooser {
 public:
  PrompterImageChooser(Prompter& prompter, QWidget* owner) : prompter_(prompter), owner_(owner) {}
  bool Choose(const ImageFileRequest& request, std::u16string& path, int& filterIndex) override;

  // "*.bmp;*.dib" as "*.[bB][mM][pP];*.[dD][iI][bB]".
  static QString caseFreePattern(const QString& pattern);
  // The manager's "Name|pattern|...||" filter with case-free patterns.
  static QString caseFreeFilter(const QString& filter);

 private:
  Prompter& prompter_;
  QWidget* owner_;
};

// The image library's settings over one folder string, installed for as long
// as the object lives (the previous settings come back afterwards).
class ScopedJpegFolder : public IImageSettings {
 public:
  explicit ScopedJpegFolder(QString& folder);
  ~ScopedJpegFolder() override;
  ScopedJpegFolder(const ScopedJpegFolder&) = delete;
  ScopedJpegFolder& operator=(const ScopedJpegFolder&) = delete;

  std::u16string GetJpegDefaultDir() const override;
  void SetJpegDefaultDir(const std::u16string& folder) override;

 private:
  QString& folder_;
  IImageSettings* previous_;
};

}  // namespace qrn::gui
