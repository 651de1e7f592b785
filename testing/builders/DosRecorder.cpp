#include "testing/builders/DosRecorder.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace fixture {
namespace {

// Real-mode code for a .COM program, loaded at offset 100h of its segment,
// with labels for short jumps, near calls and data addresses.
class ComAssembler {
 public:
  static constexpr std::uint16_t kOrigin = 0x100;

  ComAssembler& code(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  ComAssembler& text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  ComAssembler& label(const std::string& name) {
    labels_[name] = bytes_.size();
    return *this;
  }
  // A short jump (its opcode given) to a label.
  ComAssembler& jump(std::uint8_t opcode, const std::string& target) {
    code({opcode, 0});
    fixups_.push_back({Fixup::Rel8, bytes_.size() - 1, target});
    return *this;
  }
  ComAssembler& call(const std::string& target) {
    code({0xE8, 0, 0});
    fixups_.push_back({Fixup::Rel16, bytes_.size() - 2, target});
    return *this;
  }
  // An opcode whose 16-bit operand is a label's address.
  ComAssembler& withAddress(std::initializer_list<std::uint8_t> opcode, const std::string& target) {
    code(opcode).code({0, 0});
    fixups_.push_back({Fixup::Abs16, bytes_.size() - 2, target});
    return *this;
  }

  std::vector<std::uint8_t> finish() const {
    std::vector<std::uint8_t> out = bytes_;
    for (const Fixup& f : fixups_) {
      const auto found = labels_.find(f.target);
      if (found == labels_.end()) throw std::logic_error("no label " + f.target);
      const auto target = static_cast<std::int64_t>(found->second);
      if (f.kind == Fixup::Rel8) {
        const std::int64_t distance = target - static_cast<std::int64_t>(f.at + 1);
        if (distance < -128 || distance > 127) throw std::logic_error("short jump too far to " + f.target);
        out[f.at] = static_cast<std::uint8_t>(distance & 0xFF);
        continue;
      }
      const std::int64_t value =
          f.kind == Fixup::Rel16 ? target - static_cast<std::int64_t>(f.at + 2) : target + kOrigin;
      out[f.at] = static_cast<std::uint8_t>(value & 0xFF);
      out[f.at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    return out;
  }

 private:
  struct Fixup {
    enum Kind { Rel8, Rel16, Abs16 } kind;
    std::size_t at;
    std::string target;
  };
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::size_t> labels_;
  std::vector<Fixup> fixups_;
};

constexpr std::uint8_t kJc = 0x72, kJnc = 0x73, kJe = 0x74, kJa = 0x77, kJmp = 0xEB;

// Writes CX bytes at DX to the record file.
void writeRecord(ComAssembler& a) {
  a.withAddress({0x8B, 0x1E}, "handle");  // mov bx, [handle]
  a.code({0xB4, 0x40, 0xCD, 0x21});       // mov ah, 40h; int 21h
}

// Finds the pattern at SI (CX bytes) in the command tail: carry clear and DI
// just after it when found; DX is the tail's end either way.
void findInTail(ComAssembler& a) {
  a.label("find");
  a.code({0xBF, 0x81, 0x00});        // mov di, 81h
  a.code({0xA0, 0x80, 0x00});        // mov al, [80h]
  a.code({0x30, 0xE4});              // xor ah, ah
  a.code({0x89, 0xC2});              // mov dx, ax
  a.code({0x81, 0xC2, 0x81, 0x00});  // add dx, 81h
  a.label("find.next");
  a.code({0x89, 0xF8});  // mov ax, di
  a.code({0x01, 0xC8});  // add ax, cx
  a.code({0x39, 0xD0});  // cmp ax, dx
  a.jump(kJa, "find.none");
  a.code({0x56, 0x57, 0x51});  // push si; push di; push cx
  a.code({0xF3, 0xA6});        // repe cmpsb
  a.code({0x59, 0x58, 0x5E});  // pop cx; pop ax; pop si
  a.jump(kJe, "find.found");
  a.code({0x89, 0xC7, 0x47});  // mov di, ax; inc di
  a.jump(kJmp, "find.next");
  a.label("find.found");
  a.code({0xF8, 0xC3});  // clc; ret
  a.label("find.none");
  a.code({0xF9, 0xC3});  // stc; ret
}

// Checks the file that the argument named at SI (5 bytes) names, when the
// tail holds it: records "opened" or "missing".
void checkFileArgument(ComAssembler& a) {
  a.label("check");
  a.code({0xB9, 0x05, 0x00});  // mov cx, 5
  a.call("find");
  a.jump(kJc, "check.none");
  a.code({0x89, 0xFE});           // mov si, di
  a.withAddress({0xBF}, "name");  // mov di, name
  a.label("check.copy");
  a.code({0x39, 0xD6});  // cmp si, dx
  a.jump(kJnc, "check.copied");
  a.code({0xAC});       // lodsb
  a.code({0x3C, ' '});  // cmp al, ' '
  a.jump(kJe, "check.copied");
  a.code({0x3C, '\r'});  // cmp al, CR
  a.jump(kJe, "check.copied");
  a.code({0xAA});  // stosb
  a.jump(kJmp, "check.copy");
  a.label("check.copied");
  a.code({0xC6, 0x05, 0x00});              // mov byte [di], 0
  a.withAddress({0xBA}, "name");           // mov dx, name
  a.code({0xB8, 0x00, 0x3D, 0xCD, 0x21});  // mov ax, 3D00h; int 21h (open to read)
  a.withAddress({0xBA}, "text.opened");    // mov dx, "opened "
  a.code({0xB9, 0x07, 0x00});              // mov cx, 7
  a.jump(kJnc, "check.write");
  a.withAddress({0xBA}, "text.missing");  // mov dx, "missing "
  a.code({0xB9, 0x08, 0x00});             // mov cx, 8
  a.label("check.write");
  writeRecord(a);
  a.label("check.none");
  a.code({0xC3});  // ret
}

}  // namespace

std::vector<std::uint8_t> recordingDosProgram(const std::string& name) {
  if (name.empty() || name.size() > 8)
    throw std::invalid_argument("a DOS program name has 1 to 8 characters");
  ComAssembler a;
  a.code({0xFC});                          // cld
  a.withAddress({0xBA}, "path");           // mov dx, path
  a.code({0xB8, 0x01, 0x3D, 0xCD, 0x21});  // mov ax, 3D01h; int 21h (open to write)
  a.jump(kJnc, "opened");
  a.code({0xB4, 0x3C, 0x31, 0xC9, 0xCD, 0x21});  // mov ah, 3Ch; xor cx, cx; int 21h (create)
  a.jump(kJc, "exit");
  a.label("opened");
  a.withAddress({0xA3}, "handle");                                   // mov [handle], ax
  a.code({0x89, 0xC3});                                              // mov bx, ax
  a.code({0xB8, 0x02, 0x42});                                        // mov ax, 4202h
  a.code({0x31, 0xC9, 0x31, 0xD2});                                  // xor cx, cx; xor dx, dx
  a.code({0xCD, 0x21});                                              // int 21h (to the end)
  a.withAddress({0xBA}, "label");                                    // mov dx, label
  a.code({0xB9, static_cast<std::uint8_t>(name.size() + 1), 0x00});  // mov cx, its length
  writeRecord(a);
  a.code({0xBA, 0x81, 0x00});                    // mov dx, 81h
  a.code({0x8A, 0x0E, 0x80, 0x00, 0x30, 0xED});  // mov cl, [80h]; xor ch, ch
  writeRecord(a);
  a.withAddress({0xBA}, "bar");  // mov dx, bar
  a.code({0xB9, 0x01, 0x00});    // mov cx, 1
  writeRecord(a);
  a.withAddress({0xBE}, "bio");  // mov si, bio
  a.call("check");
  a.withAddress({0xBE}, "ini");  // mov si, ini
  a.call("check");
  a.withAddress({0xBA}, "crlf");  // mov dx, crlf
  a.code({0xB9, 0x02, 0x00});     // mov cx, 2
  writeRecord(a);
  a.code({0xB4, 0x3E, 0xCD, 0x21});  // mov ah, 3Eh; int 21h (close)
  a.withAddress({0xBE}, "reboot");   // mov si, reboot
  a.code({0xB9, 0x07, 0x00});        // mov cx, 7
  a.call("find");
  a.jump(kJc, "exit");
  a.code({0xCD, 0x19});  // int 19h: restart
  a.label("exit");
  a.code({0xB8, 0x00, 0x4C, 0xCD, 0x21});  // mov ax, 4C00h; int 21h
  findInTail(a);
  checkFileArgument(a);
  a.label("path").text(std::string("\\") + kDosRecordFile).code({0});
  a.label("label").text(name + ":");
  a.label("bar").text("|");
  a.label("bio").text("-bio=");
  a.label("ini").text("-ini=");
  a.label("reboot").text("-reboot");
  a.label("text.opened").text("opened ");
  a.label("text.missing").text("missing ");
  a.label("crlf").code({'\r', '\n'});
  a.label("handle").code({0, 0});
  // The name a checked argument gives, up to the tail's 127 bytes and its zero.
  a.label("name");
  return a.finish();
}

}  // namespace fixture
