#pragma once
// A picture: up to 21 numbered sample planes (channels) of one size, with a
// physical size, labelled objects and attribute tags. Colour-model subclasses
// fix which slots hold the pixels; slot 19 is the overlay (transparency)
// plane and slot 20 the object-label plane (always 4-byte samples).
//
// Serialised form (little-endian; see CArchive for the primitive forms):
//   WORD sample size; LONG width, height; double physical width, height (mm);
//   BYTE storage flag (1: class name, then the storage codec's file stream);
//   per channel holding data (only 19 and 20 after a codec stream):
//     BYTE slot, then the channel record (CImageChannel::Serialize);
//   BYTE 255;
//   DWORD object count, then per object in ascending identifier order
//     WORD identifier and the object record;
//   DWORD tag count, then per tag in ascending key order the key as text and
//     the tag record.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "imaging/core/ImageBufferTag.h"
#include "imaging/core/ImageChannel.h"
#include "imaging/core/ImageChannelDef.h"
#include "imaging/core/ImageObject.h"
#include "imaging/core/ImageScan.h"

class CImageObjectsScan;

class CImageBuffer : public CObject {
  QRN_DECLARE_DYNAMIC(CImageBuffer)

 public:
  static constexpr int kSlotCount = 21;
  static constexpr int kOverlaySlot = 19;
  static constexpr int kLabelSlot = 20;
  using ObjectMap = std::map<WORD, std::unique_ptr<CImageObject>>;
  using TagMap = std::map<std::string, std::unique_ptr<CImageBufferTag>>;

  CImageBuffer();
  ~CImageBuffer() override;

  // Sample size 0 keeps the current one. 0 x 0 succeeds with no channels; on
  // any channel failure the buffer is cleared and false returned.
  bool Create(LONG width, LONG height, int sampleSize = 0);
  void SetChannelDef(int slot, LONG hFactor, LONG vFactor, LONG tileWidth, LONG tileHeight);
  const CImageChannelDef* GetChannelDef(int slot) const;
  // False when the slot already has a channel or the channel cannot be made;
  // a slot outside 0-20 raises CInvalidArgException.
  bool AddChannel(int slot, int sampleSize, LONG hFactor, LONG vFactor, LONG tileWidth, LONG tileHeight);
  // Deletes channels, objects and tags; keeps size, definitions and physical size.
  void Clear();

  void GetSize(LONG& width, LONG& height) const {
    width = width_;
    height = height_;
  }
  LONG GetWidth() const { return width_; }
  LONG GetHeight() const { return height_; }
  int GetSampleSize() const { return sampleSize_; }

  // Without a stored size, 72 dots per inch is assumed.
  bool GetPhysicalSize(double& mmWidth, double& mmHeight) const;
  // A value of 0 or less means "not set".
  bool SetPhysicalSize(double mmWidth, double mmHeight);
  void GetPixelsPerMeter(LONG& x, LONG& y) const;
  double GetAuxiliaryValue() const { return auxiliary_; }
  void SetAuxiliaryValue(double v) { auxiliary_ = v; }

  CImageChannel* GetChannel(int slot) const;
  std::unique_ptr<CImageChannelScan> CreateChannelScan(int slot) const;
  std::unique_ptr<CImageObjectsScan> CreateObjectsScan(bool readOnly);
  // No colour slot in use other than luminance (3).
  bool IsGrey() const;

  void Serialize(CArchive& ar) override;
  // A pixel scan of the buffer's colour model; none in the base class.
  virtual std::unique_ptr<CImageScan> CreateScan() const { return nullptr; }
  // Copies every pixel from source to destination in the buffer's model.
  virtual void Convert(CImageScan& source, CImageScan& destination) const;

  std::unique_ptr<CImageBuffer> CreateEmptyCopy(int sampleSize = 0) const;
  // False when the copy could not be created at the source's size.
  bool CopyFrom(const CImageBuffer& source, int sampleSize = 0);

  const CRuntimeClass* GetStorageCodec() const { return storageCodec_; }
  void SetStorageCodec(const CRuntimeClass* codec) { storageCodec_ = codec; }

  bool GetTag(DWORD tag, CImageTagValue* value) const;
  bool GetTagString(DWORD tag, std::u16string& value) const;
  bool GetTagInt(DWORD tag, LONG& value) const;
  bool GetTagDouble(DWORD tag, double& value) const;
  bool GetTagDate(DWORD tag, DATE& value) const;
  // Replaces the tag; an empty or null value only removes it (and answers false).
  bool SetTag(DWORD tag, const CImageTagValue& value);
  bool SetTagString(DWORD tag, const std::u16string& value) {
    return SetTag(tag, CImageTagValue::FromString(value));
  }
  bool SetTagInt(DWORD tag, LONG value) { return SetTag(tag, CImageTagValue::FromInt(value)); }
  bool SetTagDate(DWORD tag, DATE value) { return SetTag(tag, CImageTagValue::FromDate(value)); }
  bool SetTagDouble(DWORD tag, double value) { return SetTag(tag, CImageTagValue::FromDouble(value)); }
  const TagMap& Tags() const { return tags_; }

  ObjectMap& Objects() { return objects_; }
  const ObjectMap& Objects() const { return objects_; }

 protected:
  using PixelCopy = void (*)(CImageScan& source, CImageScan& destination);
  // Rows from the last to the first, each pixel read, written and stepped.
  void ConvertWith(CImageScan& source, CImageScan& destination, PixelCopy copy) const;
  // Cursors over the given slots, in order (none for an empty slot).
  CImageScan::Channels ScanChannels(std::initializer_list<int> slots) const;

 private:
  static void CheckSlot(int slot);
  void Store(CArchive& ar) const;
  void Load(CArchive& ar);
  void StoreCodecStream(CArchive& ar) const;
  void LoadCodecStream(CArchive& ar);
  void CopyRawSlot(const CImageBuffer& source, int slot);

  LONG width_ = 0;
  LONG height_ = 0;
  double physicalWidth_ = -1.0;
  double physicalHeight_ = -1.0;
  double auxiliary_ = 0.0;
  int sampleSize_ = 1;
  ObjectMap objects_;
  std::array<std::unique_ptr<CImageChannel>, kSlotCount> channels_;
  std::map<WORD, CImageChannelDef> definitions_;
  const CRuntimeClass* storageCodec_ = nullptr;
  TagMap tags_;
};
