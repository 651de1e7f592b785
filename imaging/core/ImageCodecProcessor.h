#pragma once
// A processor that reads or writes one file format through a CFile: with an
// input buffer it encodes, without one it decodes. Results: 0 done, 2 not
// done. Status 1 is a normal run (2 with status 1 means "not this format"),
// status 3 a file error whose CFileException cause is kept, status 4 a
// picture whose header declares more than the caller's largest picture.

#include <memory>
#include <string>
#include <vector>

#include "imaging/core/File.h"
#include "imaging/core/ImageCodecMode.h"
#include "imaging/core/ImageProcessor.h"

class CImageCodecProcessor : public CImageProcessor {
  QRN_DECLARE_DYNAMIC(CImageCodecProcessor)

 public:
  enum Status : int { statusNormal = 1, statusUnsupported = 2, statusFileError = 3, statusTooLarge = 4 };
  enum Result : int { resultDone = 0, resultCancelled = 1, resultFailed = 2 };
  using ModePosition = std::size_t;

  CImageCodecProcessor() = default;
  ~CImageCodecProcessor() override;

  void SetFile(CFile* file) { file_ = file; }
  CFile* GetFile() const { return file_; }
  // An identifier no mode has selects the last mode.
  void SelectMode(DWORD identifier);
  const CImageCodecMode* GetSelectedMode() const { return selected_; }
  ModePosition GetFirstModePosition() const { return 0; }
  // Steps position; false after the last mode.
  bool GetNextMode(ModePosition& position, std::u16string& name, DWORD& identifier) const;
  std::size_t GetModeCount() const { return modes_.size(); }

  void SetOptions(DWORD options) { options_ = options; }
  DWORD GetOptions() const { return options_; }
  // The largest picture the caller takes: a decoder refuses a larger one as
  // soon as its header is read, before decoding or allocating for it.
  // Without one, only the library's own limits apply.
  void SetLargestPicture(LONG width, LONG height) { largestWidth_ = width, largestHeight_ = height; }
  bool WithinLargestPicture(LONGLONG width, LONGLONG height) const {
    return largestWidth_ <= 0 || (width <= largestWidth_ && height <= largestHeight_);
  }
  LONG GetLargestWidth() const { return largestWidth_; }
  LONG GetLargestHeight() const { return largestHeight_; }
  int GetStatus() const { return status_; }
  int GetCause() const { return cause_; }

  int Process() override;

  virtual void Prepare() { cause_ = 0; }
  virtual std::u16string GetName() const { return {}; }
  virtual std::u16string GetExtensions() const { return {}; }
  virtual std::u16string GetDefaultExtension() const { return {}; }
  virtual int Encode() { return 0; }
  virtual int Decode() { return 0; }

 protected:
  void AddMode(std::unique_ptr<CImageCodecMode> mode) { modes_.push_back(std::move(mode)); }
  void SetStatusCode(int status) { status_ = status; }
  void SetCause(int cause) { cause_ = cause; }

 private:
  friend class CImageCodecManager;

  CFile* file_ = nullptr;
  std::vector<std::unique_ptr<CImageCodecMode>> modes_;
  const CImageCodecMode* selected_ = nullptr;
  DWORD options_ = 0;
  LONG largestWidth_ = 0, largestHeight_ = 0;
  int status_ = statusNormal;
  int cause_ = 0;
};
