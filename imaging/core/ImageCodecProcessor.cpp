#include "imaging/core/ImageCodecProcessor.h"

#include <new>

#include "imaging/core/FileException.h"

QRN_IMPLEMENT_DYNAMIC(CImageCodecProcessor, CImageProcessor)

CImageCodecProcessor::~CImageCodecProcessor() = default;

void CImageCodecProcessor::SelectMode(DWORD identifier) {
  selected_ = nullptr;
  for (const auto& mode : modes_) {
    selected_ = mode.get();
    if (mode->m_identifier == identifier) return;
  }
}

bool CImageCodecProcessor::GetNextMode(ModePosition& position, std::u16string& name,
                                       DWORD& identifier) const {
  if (position >= modes_.size()) return false;
  name = modes_[position]->m_name;
  identifier = modes_[position]->m_identifier;
  ++position;
  return true;
}

int CImageCodecProcessor::Process() {
  status_ = statusNormal;
  const bool encoding = GetInput(0) != nullptr;
  if (!selected_ && !modes_.empty()) selected_ = modes_.front().get();
  if (!file_) {
    status_ = statusFileError;
    cause_ = CFileException::invalidFile;
    return resultFailed;
  }
  ULONGLONG start = 0;
  int result = resultFailed;
  try {
    start = file_->GetPosition();
    Prepare();
    result = encoding ? Encode() : Decode();
  } catch (const CFileException& error) {
    status_ = statusFileError;
    cause_ = error.m_cause;
    return resultFailed;
  } catch (const std::bad_alloc&) {
    // Pictures are bounded before allocation, so this is a machine out of memory.
    status_ = statusFileError;
    cause_ = CFileException::genericException;
    return resultFailed;
  }
  if (!encoding && result == resultFailed && status_ == statusNormal) {
    try {
      file_->Seek(static_cast<LONGLONG>(start), CFile::begin);
    } catch (const CFileException& error) {
      status_ = statusFileError;
      cause_ = error.m_cause;
    }
  }
  return result;
}
