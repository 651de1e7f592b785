#include "imaging/core/ImageBuffer.h"

#include <algorithm>

#include "imaging/core/Archive.h"
#include "imaging/core/ImageCodecProcessor.h"
#include "imaging/core/ImageObjectsScan.h"
#include "imaging/core/ImageSizeLimits.h"
#include "imaging/core/InvalidArgException.h"
#include "imaging/core/MemFile.h"

QRN_IMPLEMENT_DYNCREATE(CImageBuffer, CObject)

namespace {

constexpr double kPixelsPerMm72Dpi = 2.83464566929133;
constexpr LONG kDefaultPixelsPerMeter = 2953;
constexpr BYTE kEndOfChannels = 255;
// Archives listing more than this are refused before anything is allocated.
constexpr DWORD kMaxMapEntries = 1u << 20;

}  // namespace

CImageBuffer::CImageBuffer() {
  SetChannelDef(kOverlaySlot, 1, 1, 0, 0);
  SetChannelDef(kLabelSlot, 1, 1, 0, 0);
}

CImageBuffer::~CImageBuffer() = default;

void CImageBuffer::CheckSlot(int slot) {
  if (slot < 0 || slot >= kSlotCount) AfxThrowInvalidArgException();
}

bool CImageBuffer::Create(LONG width, LONG height, int sampleSize) {
  if (sampleSize != 0) sampleSize_ = sampleSize;
  physicalWidth_ = physicalHeight_ = -1.0;
  Clear();
  width_ = width;
  height_ = height;
  if (width == 0 && height == 0) return true;
  for (const auto& [slot, def] : definitions_) {
    if (!AddChannel(slot, sampleSize_, def.m_hFactor, def.m_vFactor, def.m_tileWidth, def.m_tileHeight)) {
      Clear();
      return false;
    }
  }
  return true;
}

void CImageBuffer::SetChannelDef(int slot, LONG hFactor, LONG vFactor, LONG tileWidth, LONG tileHeight) {
  CheckSlot(slot);
  definitions_[static_cast<WORD>(slot)] = CImageChannelDef(hFactor, vFactor, tileWidth, tileHeight);
}

const CImageChannelDef* CImageBuffer::GetChannelDef(int slot) const {
  const auto found = definitions_.find(static_cast<WORD>(slot));
  return found == definitions_.end() ? nullptr : &found->second;
}

bool CImageBuffer::AddChannel(int slot, int sampleSize, LONG hFactor, LONG vFactor, LONG tileWidth,
                              LONG tileHeight) {
  CheckSlot(slot);
  if (channels_[slot]) return false;
  auto channel = std::make_unique<CImageChannel>();
  if (slot == kLabelSlot) sampleSize = 4;
  if (!channel->Init(width_, height_, sampleSize, hFactor, vFactor, tileWidth, tileHeight, 0)) return false;
  channels_[slot] = std::move(channel);
  return true;
}

void CImageBuffer::Clear() {
  for (auto& channel : channels_) channel.reset();
  objects_.clear();
  tags_.clear();
}

bool CImageBuffer::GetPhysicalSize(double& mmWidth, double& mmHeight) const {
  mmWidth = physicalWidth_;
  mmHeight = physicalHeight_;
  const bool widthSet = physicalWidth_ > 0, heightSet = physicalHeight_ > 0;
  if (!widthSet && !heightSet && width_ > 0 && height_ > 0) {
    mmWidth = width_ / kPixelsPerMm72Dpi;
    mmHeight = height_ / kPixelsPerMm72Dpi;
  } else if (widthSet != heightSet && width_ > 0 && height_ > 0) {
    // Half-known: square pixels of the known dimension's pitch.
    const double mmPerPixel = widthSet ? physicalWidth_ / width_ : physicalHeight_ / height_;
    mmWidth = width_ * mmPerPixel;
    mmHeight = height_ * mmPerPixel;
  }
  return mmWidth > 0 && mmHeight > 0;
}

bool CImageBuffer::SetPhysicalSize(double mmWidth, double mmHeight) {
  physicalWidth_ = mmWidth > 0 ? mmWidth : -1.0;
  physicalHeight_ = mmHeight > 0 ? mmHeight : -1.0;
  return mmWidth > 0 && mmHeight > 0;
}

void CImageBuffer::GetPixelsPerMeter(LONG& x, LONG& y) const {
  x = y = kDefaultPixelsPerMeter;
  if (physicalWidth_ > 0 && physicalHeight_ > 0) {
    const auto perMeter = [](LONG pixels, double mm) {
      return static_cast<LONG>(std::min(pixels * 1000.0 / mm, 2147483647.0));
    };
    x = perMeter(width_, physicalWidth_);
    y = perMeter(height_, physicalHeight_);
  }
}

CImageChannel* CImageBuffer::GetChannel(int slot) const {
  CheckSlot(slot);
  return channels_[slot].get();
}

std::unique_ptr<CImageChannelScan> CImageBuffer::CreateChannelScan(int slot) const {
  CImageChannel* channel = GetChannel(slot);
  return channel ? std::make_unique<CImageChannelScan>(channel) : nullptr;
}

std::unique_ptr<CImageObjectsScan> CImageBuffer::CreateObjectsScan(bool readOnly) {
  return std::make_unique<CImageObjectsScan>(this, readOnly);
}

bool CImageBuffer::IsGrey() const {
  for (int slot = 1; slot <= 18; ++slot)
    if (slot != 3 && channels_[slot]) return false;
  return true;
}

CImageScan::Channels CImageBuffer::ScanChannels(std::initializer_list<int> slots) const {
  CImageScan::Channels cursors;
  std::size_t i = 0;
  for (int slot : slots) cursors[i++] = CreateChannelScan(slot);
  return cursors;
}

void CImageBuffer::ConvertWith(CImageScan& source, CImageScan& destination, PixelCopy copy) const {
  for (LONG row = height_ - 1; row >= 0; --row) {
    source.MoveTo(0, row);
    destination.MoveTo(0, row);
    for (LONG column = 0; column < width_; ++column) {
      copy(source, destination);
      destination.NextX();
    }
  }
}

void CImageBuffer::Convert(CImageScan& source, CImageScan& destination) const {
  ConvertWith(source, destination, [](CImageScan& from, CImageScan& to) {
    DWORD r, g, b;
    from.ReadRGB(r, g, b);
    to.WriteRGB(r, g, b);
  });
}

std::unique_ptr<CImageBuffer> CImageBuffer::CreateEmptyCopy(int sampleSize) const {
  std::unique_ptr<CImageBuffer> copy(static_cast<CImageBuffer*>(GetRuntimeClass()->CreateObject()));
  if (!copy) return nullptr;
  copy->Create(width_, height_, sampleSize ? sampleSize : sampleSize_);
  copy->physicalWidth_ = physicalWidth_;
  copy->physicalHeight_ = physicalHeight_;
  return copy;
}

void CImageBuffer::CopyRawSlot(const CImageBuffer& source, int slot) {
  const CImageChannel* from = source.channels_[slot].get();
  if (!from || !channels_[slot] || !from->HasData()) return;
  auto in = source.CreateChannelScan(slot);
  auto out = CreateChannelScan(slot);
  for (LONG y = 0; y < height_; ++y) {
    in->MoveTo(0, y);
    out->MoveTo(0, y);
    for (LONG x = 0; x < width_; ++x) {
      out->Set(in->ReadNext());
      out->NextX();
    }
  }
}

bool CImageBuffer::CopyFrom(const CImageBuffer& source, int sampleSize) {
  if (&source == this) return true;
  if (source.width_ != width_ || source.height_ != height_) {
    if (!Create(source.width_, source.height_, sampleSize < 1 ? source.sampleSize_ : sampleSize))
      return false;
  }
  objects_.clear();
  tags_.clear();
  auto from = source.CreateScan();
  auto to = CreateScan();
  if (from && to) Convert(*from, *to);
  physicalWidth_ = source.physicalWidth_;
  physicalHeight_ = source.physicalHeight_;
  CopyRawSlot(source, kOverlaySlot);
  CopyRawSlot(source, kLabelSlot);
  for (const auto& [id, object] : source.objects_) objects_[id] = object->Clone();
  for (const auto& [key, tag] : source.tags_) SetTag(tag->GetTag(), tag->Value());
  return true;
}

bool CImageBuffer::GetTag(DWORD tag, CImageTagValue* value) const {
  const auto found = tags_.find(CImageBufferTag::KeyOf(tag));
  return found != tags_.end() && found->second->GetValue(value);
}

namespace {

template <class T, class Convert>
bool ConvertedTag(const CImageBuffer& buffer, DWORD tag, T& out, Convert convert) {
  CImageTagValue value;
  if (!buffer.GetTag(tag, &value)) return false;
  const auto converted = convert(value);
  if (!converted) return false;
  out = *converted;
  return true;
}

}  // namespace

bool CImageBuffer::GetTagString(DWORD tag, std::u16string& value) const {
  return ConvertedTag(*this, tag, value, [](const CImageTagValue& v) { return v.ToString(); });
}
bool CImageBuffer::GetTagInt(DWORD tag, LONG& value) const {
  return ConvertedTag(*this, tag, value, [](const CImageTagValue& v) { return v.ToInt(); });
}
bool CImageBuffer::GetTagDouble(DWORD tag, double& value) const {
  return ConvertedTag(*this, tag, value, [](const CImageTagValue& v) { return v.ToDouble(); });
}
bool CImageBuffer::GetTagDate(DWORD tag, DATE& value) const {
  return ConvertedTag(*this, tag, value, [](const CImageTagValue& v) { return v.ToDate(); });
}

bool CImageBuffer::SetTag(DWORD tag, const CImageTagValue& value) {
  const std::string key = CImageBufferTag::KeyOf(tag);
  tags_.erase(key);
  if (value.IsEmptyOrNull()) return false;
  tags_[key] = std::make_unique<CImageBufferTag>(tag, value);
  return true;
}

void CImageBuffer::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    Store(ar);
  else
    Load(ar);
}

void CImageBuffer::Store(CArchive& ar) const {
  ar << static_cast<WORD>(sampleSize_) << width_ << height_ << physicalWidth_ << physicalHeight_;
  ar << static_cast<BYTE>(storageCodec_ ? 1 : 0);
  if (storageCodec_) StoreCodecStream(ar);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (storageCodec_ && slot != kOverlaySlot && slot != kLabelSlot) continue;
    CImageChannel* channel = channels_[slot].get();
    if (!channel || !channel->HasData()) continue;
    ar << static_cast<BYTE>(slot);
    channel->Serialize(ar);
  }
  ar << kEndOfChannels;
  ar << static_cast<DWORD>(objects_.size());
  for (const auto& [id, object] : objects_) {
    ar << id;
    object->Store(ar);
  }
  ar << static_cast<DWORD>(tags_.size());
  for (const auto& [key, tag] : tags_) {
    ar << std::u16string(key.begin(), key.end());
    tag->Serialize(ar);
  }
}

void CImageBuffer::StoreCodecStream(CArchive& ar) const {
  ar.WriteClass(storageCodec_);
  ar.Flush();
  std::unique_ptr<CObject> object(storageCodec_->CreateObject());
  auto* codec = dynamic_cast<CImageCodecProcessor*>(object.get());
  if (!codec) AfxThrowArchiveException(CArchiveException::badClass);
  codec->SetFile(ar.GetFile());
  codec->AddInput(const_cast<CImageBuffer*>(this));
  if (codec->Process() != 0) AfxThrowArchiveException(CArchiveException::genericException);
}

void CImageBuffer::LoadCodecStream(CArchive& ar) {
  const CRuntimeClass* cls = ar.ReadClass();
  if (!cls) AfxThrowArchiveException(CArchiveException::badIndex);
  std::unique_ptr<CObject> object(cls->CreateObject());
  auto* codec = dynamic_cast<CImageCodecProcessor*>(object.get());
  if (!codec) AfxThrowArchiveException(CArchiveException::badClass);
  ar.Flush();
  codec->SetFile(ar.GetFile());
  if (codec->Process() != 0) AfxThrowArchiveException(CArchiveException::genericException);
  auto* decoded = dynamic_cast<CImageBuffer*>(codec->GetOutput(0));
  if (!decoded) AfxThrowArchiveException(CArchiveException::genericException);
  auto from = decoded->CreateScan();
  auto to = CreateScan();
  if (!from || !to) return;
  const LONG rows = std::min(height_, decoded->height_);
  const LONG columns = std::min(width_, decoded->width_);
  for (LONG y = 0; y < rows; ++y) {
    from->MoveTo(0, y);
    to->MoveTo(0, y);
    for (LONG x = 0; x < columns; ++x) {
      DWORD r, g, b;
      from->ReadRGB(r, g, b);
      to->WriteRGB(r, g, b);
      to->NextX();
    }
  }
  storageCodec_ = cls;
}

void CImageBuffer::Load(CArchive& ar) {
  Clear();
  WORD sampleSize = 0;
  LONG width = 0, height = 0;
  double mmWidth = 0, mmHeight = 0;
  ar >> sampleSize >> width >> height >> mmWidth >> mmHeight;
  if (sampleSize < 1 || sampleSize > 4 || !ImageSizeWithinLimits(width, height) || !(mmWidth >= -1.0) ||
      !(mmHeight >= -1.0))
    AfxThrowArchiveException(CArchiveException::badIndex);
  if (!Create(width, height, sampleSize)) AfxThrowArchiveException(CArchiveException::badIndex);
  physicalWidth_ = mmWidth;
  physicalHeight_ = mmHeight;
  BYTE storage = 0;
  ar >> storage;
  storageCodec_ = nullptr;
  if (storage != 0) LoadCodecStream(ar);
  for (BYTE slot = 0;;) {
    ar >> slot;
    if (slot == kEndOfChannels) break;
    if (slot >= kSlotCount) AfxThrowArchiveException(CArchiveException::badSchema);
    if (!channels_[slot]) AfxThrowArchiveException(CArchiveException::badClass);
    channels_[slot]->Load(ar, width_, height_);
  }
  DWORD count = 0;
  ar >> count;
  if (count > kMaxMapEntries) AfxThrowArchiveException(CArchiveException::badIndex);
  for (DWORD i = 0; i < count; ++i) {
    WORD id = 0;
    ar >> id;
    auto object = std::make_unique<CImageObject>();
    object->Serialize(ar);
    objects_[id] = std::move(object);
  }
  ar >> count;
  if (count > kMaxMapEntries) AfxThrowArchiveException(CArchiveException::badIndex);
  for (DWORD i = 0; i < count; ++i) {
    std::u16string key;
    ar >> key;
    auto tag = std::make_unique<CImageBufferTag>();
    tag->Serialize(ar);
    tags_[CImageBufferTag::KeyOf(tag->GetTag())] = std::move(tag);
  }
}
