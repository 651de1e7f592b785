/*
 * Decodes and encodes the integers, GUIDs and UTF-16 strings of a binary format field by field,
 * with the same result whatever the byte order of the host. A ByteCursor only views its bytes, so
 * their storage must outlive it, and its position moves only when a call succeeds. A failure also
 * sets a flag that no method clears, so a caller can make several reads in a row and test failed()
 * once at the end. ByteWriter owns a growing vector instead, and its append methods return the
 * writer so that calls can be chained.
 */
#pragma once
// Bounds-checked little-endian reading and writing of file bytes.
// A read past the end fails (returns false / sets the failed flag) instead of
// touching memory outside the span; nothing is cast from unaligned bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Guid.h"

class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  ByteCursor(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::size_t size() const { return bytes_.size(); }
  std::size_t position() const { return pos_; }
  // Each move of pos_ is checked against the size first, so pos_ stays at or below size() and this
  // subtraction cannot wrap.
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool failed() const { return failed_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Moves to an absolute position; a position beyond the end fails.
  bool seek(std::size_t position) {
    if (position > bytes_.size()) return fail();
    pos_ = position;
    return true;
  }
  bool skip(std::size_t count) {
    if (count > remaining()) return fail();
    pos_ += count;
    return true;
  }

  bool u8(std::uint8_t& out) {
    // A failed read leaves both out and the position as they were; the wider readers below keep
    // the same rule.
    if (remaining() < 1) return fail();
    out = bytes_[pos_++];
    return true;
  }
  bool u16le(std::uint16_t& out) {
    if (remaining() < 2) return fail();
    out = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32le(std::uint32_t& out) {
    if (remaining() < 4) return fail();
    // Each byte is widened to 32 unsigned bits before its shift. A plain byte would promote to
    // int, and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    out = static_cast<std::uint32_t>(bytes_[pos_]) | static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 16 |
          static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool u64le(std::uint64_t& out) {
    std::uint32_t lo = 0, hi = 0;
    // All eight bytes are checked up front, so the two half reads cannot fail and a short span
    // does not lose its first four bytes.
    if (remaining() < 8) return fail();
    u32le(lo);
    u32le(hi);
    out = static_cast<std::uint64_t>(hi) << 32 | lo;
    return true;
  }
  bool u16be(std::uint16_t& out) {
    if (remaining() < 2) return fail();
    out = static_cast<std::uint16_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool u32be(std::uint32_t& out) {
    if (remaining() < 4) return fail();
    out = static_cast<std::uint32_t>(bytes_[pos_]) << 24 |
          static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 16 |
          static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 8 | static_cast<std::uint32_t>(bytes_[pos_ + 3]);
    pos_ += 4;
    return true;
  }
  bool guid(GUID& out) {
    if (remaining() < 16) return fail();
    out = guidFromBytes(bytes_.data() + pos_);
    pos_ += 16;
    return true;
  }
  bool bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (count > remaining()) return fail();
    // The result is a view into the same storage, not a copy, and lives no longer than that
    // storage.
    out = bytes_.subspan(pos_, count);
    pos_ += count;
    return true;
  }
  // A NUL-terminated UTF-16 string; fails when no terminator lies inside the span.
  bool utf16z(std::u16string& out) {
    std::u16string text;
    // The scan uses its own position and string, so a missing terminator leaves pos_ and out
    // unchanged. A single odd byte at the end is not read.
    for (std::size_t p = pos_; p + 2 <= bytes_.size(); p += 2) {
      const char16_t c = static_cast<char16_t>(bytes_[p] | bytes_[p + 1] << 8);
      if (c == 0) {
        out = std::move(text);
        pos_ = p + 2;
        return true;
      }
      text.push_back(c);
    }
    return fail();
  }
  // A cursor over [offset, offset + length) of this span; fails when it does not fit.
  bool sub(std::size_t offset, std::size_t length, ByteCursor& out) const {
    // Comparing length with what is left after offset avoids a sum that could wrap: with 10 bytes,
    // offset 8 and length 3, 3 > 2 fails. Being const, this call reports failure by its result
    // alone and does not set the failed flag.
    if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
    out = ByteCursor(bytes_.subspan(offset, length));
    return true;
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// The appending mirror of ByteCursor.
class ByteWriter {
 public:
  std::vector<std::uint8_t>& data() { return data_; }
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::size_t size() const { return data_.size(); }

  ByteWriter& u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  ByteWriter& u16le(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  ByteWriter& u32le(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& u64le(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& u16be(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
    data_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  ByteWriter& u32be(std::uint32_t v) {
    for (int i = 3; i >= 0; --i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& guid(const GUID& g) {
    BYTE b[16];
    guidToBytes(g, b);
    data_.insert(data_.end(), b, b + 16);
    return *this;
  }
  ByteWriter& bytes(std::span<const std::uint8_t> b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
  }
  ByteWriter& utf16z(std::u16string_view text) {
    for (char16_t c : text) u16le(c);
    return u16le(0);
  }
  ByteWriter& zeros(std::size_t count) {
    data_.insert(data_.end(), count, 0);
    return *this;
  }
  // Overwrites bytes already written, for lengths and offsets known only later.
  void patchU16le(std::size_t at, std::uint16_t v) {
    // at() throws std::out_of_range rather than growing the data, so room for the value must have
    // been appended before, for example with zeros(2).
    data_.at(at) = static_cast<std::uint8_t>(v);
    data_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
  }
  void patchU32le(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<std::uint8_t> data_;
};
