#include "imaging/codecs/ImageCodecManager.h"

#include "imaging/codecs/ImageSettings.h"
#include "imaging/core/DiskFile.h"
#include "platform/TextCodec.h"

QRN_IMPLEMENT_DYNCREATE(CImageCodecManager, CImageCodecProcessor)

CImageCodecManager::~CImageCodecManager() = default;

void CImageCodecManager::RegisterCodec(const CRuntimeClass* codecClass) {
  if (codecClass) codecs_.push_back(codecClass);
}

void CImageCodecManager::SetPath(const std::u16string& path, bool alwaysAsk) {
  path_ = path;
  alwaysAsk_ = alwaysAsk;
}

void CImageCodecManager::SetCodec(const CRuntimeClass* codecClass, DWORD modeIdentifier) {
  codecClass_ = codecClass;
  modeIdentifier_ = modeIdentifier;
}

std::unique_ptr<CImageCodecProcessor> CImageCodecManager::NewCodec(const CRuntimeClass* codecClass) const {
  std::unique_ptr<CObject> object(codecClass ? codecClass->CreateObject() : nullptr);
  auto* codec = dynamic_cast<CImageCodecProcessor*>(object.get());
  if (!codec) return nullptr;
  object.release();
  return std::unique_ptr<CImageCodecProcessor>(codec);
}

std::vector<CImageCodecManagerMode> CImageCodecManager::BuildEntries(bool writing) const {
  std::vector<CImageCodecManagerMode> entries;
  std::u16string combined;
  for (const CRuntimeClass* cls : codecs_) {
    const auto codec = NewCodec(cls);
    if (!codec) continue;
    CImageCodecManagerMode entry{
        codec->GetName(), cls, {}, 0, codec->GetExtensions(), codec->GetDefaultExtension()};
    if (!writing) {
      entries.push_back(entry);
      combined += (combined.empty() ? u"" : u";") + entry.m_pattern;
      continue;
    }
    auto position = codec->GetFirstModePosition();
    while (codec->GetNextMode(position, entry.m_modeName, entry.m_modeIdentifier)) entries.push_back(entry);
  }
  if (!writing) {
    if (entries.size() > 1)
      entries.insert(entries.begin(), {kAllPictureTypes, nullptr, {}, 0, combined, u"bmp"});
    entries.push_back({kAllFiles, nullptr, {}, 0, u"*.*", {}});
  }
  return entries;
}

std::u16string CImageCodecManager::BuildFilter(const std::vector<CImageCodecManagerMode>& entries) {
  std::u16string filter;
  for (const auto& entry : entries) {
    filter += entry.m_codecName;
    if (!entry.m_modeName.empty()) filter += u" (" + entry.m_modeName + u")";
    filter += u"|" + entry.m_pattern + u"|";
  }
  return filter + u"|";
}

int CImageCodecManager::AskForFile(bool writing) {
  const auto entries = BuildEntries(writing);
  ImageFileRequest request;
  request.save = writing;
  request.entries = &entries;
  request.filter = BuildFilter(entries);
  request.defaultExtension = entries.empty() ? std::u16string() : entries.front().m_defaultExtension;
  request.fileName = path_;
  if (IImageSettings* settings = IImageSettings::Current())
    request.initialFolder = settings->GetJpegDefaultDir();

  IImageFileChooser* chooser = chooser_ ? chooser_ : IImageFileChooser::Default();
  std::u16string chosen;
  int filterIndex = 0;
  if (!chooser || !chooser->Choose(request, chosen, filterIndex)) {
    path_.clear();
    return resultCancelled;
  }
  path_ = chosen;
  const auto slash = path_.find_last_of(u"/\\");
  if (IImageSettings* settings = IImageSettings::Current())
    settings->SetJpegDefaultDir(slash == std::u16string::npos ? std::u16string()
                                                              : path_.substr(0, slash + 1));
  if (writing) {
    const std::size_t index = static_cast<std::size_t>(filterIndex > 0 ? filterIndex : 1) - 1;
    if (index < entries.size() && entries[index].m_codecClass) {
      codecClass_ = entries[index].m_codecClass;
      modeIdentifier_ = entries[index].m_modeIdentifier;
    } else {
      path_.clear();
    }
  }
  return resultFailed;
}

void CImageCodecManager::SetUp(CImageCodecProcessor& codec, CFile* file) {
  codec.SetFile(file);
  codec.AttachStatus(nullptr, this, 0, 100);
  codec.SelectMode(modeIdentifier_);
  codec.CopyLists(*this);
  codec.SetOptions(GetOptions());
  codec.SetLargestPicture(GetLargestWidth(), GetLargestHeight());
}

void CImageCodecManager::TakeResult(const CImageCodecProcessor& codec) {
  SetStatusCode(codec.GetStatus());
  SetCause(codec.GetCause());
  lastCodec_ = codec.GetRuntimeClass();
}

int CImageCodecManager::Process() {
  SetStatusCode(statusNormal);
  const bool writing = GetInput(0) != nullptr;
  int result = resultFailed;
  const CRuntimeClass* savedClass = codecClass_;
  const DWORD savedMode = modeIdentifier_;
  const auto restore = [&] {
    codecClass_ = savedClass;
    modeIdentifier_ = savedMode;
  };

  if ((!GetFile() && path_.empty()) || alwaysAsk_ || (writing && !codecClass_)) result = AskForFile(writing);

  CFile* file = GetFile();
  CDiskFile local;
  if (!file && !path_.empty()) {
    CFileException error;
    const UINT flags = writing ? CFile::modeCreate | CFile::modeWrite | CFile::typeBinary
                               : CFile::modeRead | CFile::typeBinary;
    if (local.Open(utf16ToUtf8(path_), flags, &error)) {
      file = &local;
    } else {
      SetStatusCode(statusFileError);
      SetCause(error.m_cause);
    }
  }
  if (!file) {
    restore();
    return result;
  }

  result = resultFailed;
  if (writing) {
    if (auto codec = NewCodec(codecClass_)) {
      SetUp(*codec, file);
      result = codec->Process();
      TakeResult(*codec);
    }
  } else {
    for (const CRuntimeClass* cls : codecs_) {
      auto codec = NewCodec(cls);
      if (!codec) continue;
      SetUp(*codec, file);
      result = codec->Process();
      TakeResult(*codec);
      TakeOutputs(*codec);
      // A codec that knew the file and found it too large has answered for it.
      if (result != resultFailed || GetStatus() == statusTooLarge) break;
    }
  }
  try {
    local.Close();
  } catch (const CFileException& error) {
    // A write that cannot be completed on close did not succeed.
    if (writing && result == resultDone) {
      result = resultFailed;
      SetStatusCode(statusFileError);
      SetCause(error.m_cause);
    }
  }
  restore();
  return result;
}
