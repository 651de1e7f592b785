#pragma once
// What the media run does with a medium that has no file system. Nothing is
// ever formatted here: the user is told to format it with the system's disk
// tool, and the copy goes on afterwards.

#include <QString>

class QWidget;

namespace qrn::gui {

class Prompter;

class MediaFormatter {
 public:
  virtual ~MediaFormatter() = default;
  virtual void offerFormat(QWidget* owner, const QString& destination) = 0;
};

// An information box through the prompter.
class PromptingMediaFormatter : public MediaFormatter {
 public:
  explicit PromptingMediaFormatter(Prompter& prompter) : prompter_(prompter) {}
  void offerFormat(QWidget* owner, const QString& destination) override;

  // The box's text for a destination.
  static QString text(const QString& destination);

 private:
  Prompter& prompter_;
};

}  // namespace qrn::gui
