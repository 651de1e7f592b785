// The setup variables in the settings INI file: "Config.Info" with the
// record count, then one "Configuration.ImageData<n>" section per record with
// its name, status, vendor GUID and images as Base16 text with checksums.

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "server/ini/IniLimits.h"
#include "server/ini/QuarnexParser.h"
#include "server/setup/Base16.h"
#include "server/setup/Config.h"
#include "server/setup/ConfigImage.h"
#include "server/setup/VariableChecksum.h"

namespace {

constexpr char kInfoSection[] = "Config.Info";
constexpr char kImageSectionPrefix[] = "Configuration.ImageData";
constexpr BYTE kStatusBytes[] = "Overwrite OK.";  // 13 letters and the zero byte
constexpr std::size_t kChunkLetters = 64;

// The bytes of a UTF-16 text as little-endian units, terminator included.
std::vector<BYTE> utf16leWithTerminator(std::u16string_view text) {
  std::vector<BYTE> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::vector<BYTE> guidBytes(const GUID& guid) {
  std::vector<BYTE> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(guid.Data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<BYTE>(guid.Data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<BYTE>(guid.Data3 >> (8 * i)));
  bytes.insert(bytes.end(), guid.Data4, guid.Data4 + 8);
  return bytes;
}

// Sets the keys of one image section; a key the parser refuses is E_FAIL.
class ImageSectionWriter {
 public:
  ImageSectionWriter(CQuarnexParser& parser, std::size_t index, const CBase16& base16)
      : m_parser(parser), m_section(kImageSectionPrefix + std::to_string(index)), m_base16(base16) {}

  // The whole Base16 text under one key. A text longer than a written value
  // would be cut silently, so it is refused instead.
  HRESULT whole(const char* key, const std::vector<BYTE>& bytes) {
    const std::string text = encode(bytes);
    if (text.size() > IniLimits::WrittenValue) return E_FAIL;
    return set(key, text);
  }

  // The Base16 text in 64-letter chunks under key1, key2, ...
  HRESULT numbered(const char* keyPrefix, const std::vector<BYTE>& bytes) {
    const std::string text = encode(bytes);
    std::size_t number = 1;
    for (std::size_t at = 0; at < text.size(); at += kChunkLetters, ++number) {
      const HRESULT hr = set(keyPrefix + std::to_string(number), text.substr(at, kChunkLetters));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT checksum(const char* key, const std::vector<BYTE>& bytes) {
    return set(key, std::to_string(variableChecksum(bytes.data(), bytes.size())));
  }

 private:
  std::string encode(const std::vector<BYTE>& bytes) const {
    std::string text(2 * bytes.size(), '\0');
    std::size_t length = 0;
    m_base16.Encode(bytes.data(), bytes.size(), text.data(), text.size(), &length);
    return text;
  }

  HRESULT set(const std::string& key, const std::string& value) {
    int status = 0;
    return m_parser.SetStringValue(m_section.c_str(), key.c_str(), value.c_str(), &status) ? S_OK : E_FAIL;
  }

  CQuarnexParser& m_parser;
  const std::string m_section;
  const CBase16& m_base16;
};

HRESULT writeImageSection(CQuarnexParser& parser, std::size_t index, const VariableRecord& record,
                          IGroupNode* pRoot, const CBase16& base16) {
  ImageSectionWriter section(parser, index, base16);
  const std::vector<BYTE> name = utf16leWithTerminator(record.Name.view());
  const std::vector<BYTE> status(std::begin(kStatusBytes), std::end(kStatusBytes));
  const std::vector<BYTE> guid = guidBytes(record.VendorGuid);
  HRESULT hr = section.whole("VariableName", name);
  if (SUCCEEDED(hr)) hr = section.checksum("VariableNameChecksum", name);
  if (SUCCEEDED(hr)) hr = section.numbered("VariableStatus", status);
  if (SUCCEEDED(hr)) hr = section.checksum("VariableStatusChecksum", status);
  if (SUCCEEDED(hr)) hr = section.whole("VendorGUID", guid);
  if (SUCCEEDED(hr)) hr = section.checksum("VendorGUIDChecksum", guid);
  if (FAILED(hr)) return hr;

  std::vector<BYTE> data(record.Size, 0);
  std::vector<BYTE> mask(record.Size, 0);
  hr = config_image::buildRecordImages(pRoot, record, data.data(), mask.data());
  if (SUCCEEDED(hr)) hr = section.checksum("VariableDataChecksum", data);
  if (SUCCEEDED(hr)) hr = section.checksum("VariableMaskChecksum", mask);
  if (SUCCEEDED(hr)) hr = section.numbered("VariableData", data);
  if (SUCCEEDED(hr)) hr = section.numbered("VariableMask", mask);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace

HRESULT CConfig::WriteIni(CQuarnexParser* pParser) {
  if (!pParser) return E_POINTER;
  try {
    const CBase16 base16;
    int status = 0;
    // A file without its record count cannot be applied, so a refusal is a failure.
    if (!pParser->SetIntValue(kInfoSection, "Count", static_cast<LONG>(m_VariableRecords.size()), &status))
      return E_FAIL;
    for (std::size_t i = 0; i < m_VariableRecords.size(); ++i) {
      const HRESULT hr = writeImageSection(*pParser, i, m_VariableRecords[i], m_spDataTree, base16);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
