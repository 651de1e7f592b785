#pragma once
// "Files" (dialog 195) of the Generate Media sheet: the destination folder
// with its free space, the batch file and its components, and whether to copy
// the DOS configuration tool. Its OK runs the media generation.

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "gui/output/media/MediaGeneration.h"
#include "gui/output/media/MediaProbe.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qrn::gui {

class GenerateFloppyOptionsPage;
class AppContext;

class GenerateFloppyFilesPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 195;
  static constexpr int kDestinationId = 1108;
  static constexpr int kBrowseId = 1109;
  static constexpr int kCreateBatchId = 1079;
  static constexpr int kSetupId = 1024;
  static constexpr int kSmbiosId = 1025;
  static constexpr int kFanControlId = 1086;
  static constexpr int kSplashId = 1027;
  static constexpr int kBomId = 1028;
  static constexpr int kSpaceId = 1110;
  static constexpr int kCopyToolId = 1113;

  GenerateFloppyFilesPage(AppContext& app, GenerateFloppyOptionsPage& options, MediaSeams seams,
                          QWidget* parent = nullptr);

  void onInitDialog();
  // The media generation; answers how it ended.
  MediaGeneration::Outcome onOK();
  void browse();
  void onCreateBatchClicked();
  void onCopyToolClicked();

  const QString& destination() const { return destination_; }
  // The text the space display shows for a volume (none: the query failed).
  static QString spaceText(const std::optional<MediaSpace>& space);
  // What both pages hold for the media run.
  MediaRequest request() const;

 private:
  void setupUi();
  void refreshSpace(const QString& folder);
  // The five component boxes with their subsystem bits (raises ComError).
  std::array<std::pair<QCheckBox*, LONG>, 5> components() const;

  AppContext& app_;
  GenerateFloppyOptionsPage& options_;
  MediaSeams seams_;
  CComPtr<IWorkspace> workspace_;
  LONG workspaceMask_ = 0;
  QString destination_;
  QString chosenToolPath_;

  QLineEdit* destinationEdit_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* createBatch_ = nullptr;
  QCheckBox* setup_ = nullptr;
  QCheckBox* smbios_ = nullptr;
  QCheckBox* fanControl_ = nullptr;
  QCheckBox* splash_ = nullptr;
  QCheckBox* bom_ = nullptr;
  QLabel* space_ = nullptr;
  QCheckBox* copyTool_ = nullptr;
};

}  // namespace qrn::gui
