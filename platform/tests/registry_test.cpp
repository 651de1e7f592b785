// The file-backed registry: values of every type, sizes, names without case,
// deletion, damaged files, and several processes sharing one file.

#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/RegistryText.h"
#include "platform/RegistryTransaction.h"
#include "platform/tests/ScopedRegistryFile.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedVariable.h"

namespace {
namespace fs = std::filesystem;

// Lays the text out as the registry stores strings: two bytes for each UTF-16 unit, low byte
// first, then a two-byte zero terminator unless the caller leaves it out. For example u"A" becomes
// 41 00 00 00, and u"" becomes just 00 00. Surrogates pass through unit by unit, so even a lone
// one can be written.
std::vector<BYTE> textBytes(std::u16string_view text, bool terminator = true) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Returns the raw bytes so that tests can compare the file exactly. A file that can't be opened
// gives an empty string, so a check that some text is absent also passes when there is no file at
// all.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every test gets its own registry file.
class RegistryTest : public ::testing::Test {
 protected:
  // Creates or opens the key at a path that may name several levels, and hands the caller a handle
  // to close. A failure is reported by EXPECT and does not stop the test, so the handle may then
  // be null and later calls on it fail too.
  static HKEY create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }

  // Returns the status instead of checking it, because some tests expect the write to be refused.
  // The size is passed in bytes, as the data may be of odd length or lack a terminator.
  static LONG setBytes(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }

  // Reads a value in two calls: the first, without a buffer, learns the size, and the second
  // fetches the data. If the first call fails, `data` keeps what it held before, so callers must
  // look at the status first.
  static LONG query(HKEY key, const char16_t* name, DWORD& type, std::vector<BYTE>& data) {
    DWORD size = 0;
    // A null data pointer with a size pointer asks only for the number of bytes needed; `type` is
    // filled in as well.
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    data.assign(size, 0);
    status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    // The second call writes back how many bytes it really delivered, so the vector is trimmed to
    // that and not left at the size first announced.
    data.resize(size);
    return status;
  }

  ScopedRegistryFile registry_;
  // Must stay declared after registry_: members are initialised in the order of declaration, and
  // this reference is taken from that object.
  const fs::path& file_ = registry_.path();
};

using fixture::inChildProcess;

// One value to store and read back. The bytes are given raw, not as text or numbers, so that
// malformed lengths can be tested too. The label also becomes part of the test's name, so labels
// must still differ once their punctuation is replaced.
struct ValueCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> data;
};

// Joins the registry file of the fixture with a ValueCase parameter; WithParamInterface is used
// because the Test base already comes through RegistryTest.
class RegistryValueTypes : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// The parent writes and closes the key, then a child process opens it afresh and compares type and
// bytes. Nothing may be normalised on the way: a missing terminator must not be added, nor a short
// number padded.
TEST_P(RegistryValueTypes, ValueReadInAnotherProcessEqualsWhatWasSet) {
  const ValueCase& c = GetParam();
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Tests");
  ASSERT_EQ(setBytes(key, u"Value", c.type, c.data), ERROR_SUCCESS);
  RegCloseKey(key);
  // The child reports through its exit code, since a failed expectation inside it would not reach
  // the parent's results. 1 means the key did not open, 2 that the value could not be read, 3 that
  // type or data differ.
  const int code = inChildProcess([&] {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tests", 0, KEY_READ, &opened) != ERROR_SUCCESS) return 1;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (query(opened, u"Value", type, data) != ERROR_SUCCESS) return 2;
    return type == c.type && data == c.data ? 0 : 3;
  });
  EXPECT_EQ(code, 0) << c.label;
}

// The odd cases matter most. "sz without terminator" must come back as 6 bytes, not 8; "sz odd
// length" has 3 bytes, which is no whole number of UTF-16 units; "dword short" has 3 bytes where a
// number has 4. The texts with inner zeros pass an explicit length, because a plain literal would
// end at its first zero. The ordinary dword is 0x8000000A, low byte first, so its top bit is set.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, RegistryValueTypes,
    ::testing::Values(
        ValueCase{"sz", REG_SZ, textBytes(u"Apartment")}, ValueCase{"empty sz", REG_SZ, textBytes(u"")},
        ValueCase{"sz with escapes", REG_SZ, textBytes(u"a \"quoted\" \\path\\ \n\r\t\x01 end")},
        ValueCase{"sz non-ASCII", REG_SZ, textBytes(u"Tavix\u00AE Quarnel \u00E9\u4E2D\U0001F600")},
        ValueCase{"sz lone surrogate", REG_SZ, textBytes(u"x\xD800y")},
        ValueCase{"sz without terminator", REG_SZ, textBytes(u"abc", false)},
        ValueCase{"sz odd length", REG_SZ, {0x41, 0x00, 0x42}},
        ValueCase{"sz with inner NUL", REG_SZ, textBytes(std::u16string(u"a\0b", 3))},
        ValueCase{"expand_sz", REG_EXPAND_SZ, textBytes(u"%HOME%/x")},
        ValueCase{"multi_sz", REG_MULTI_SZ, textBytes(std::u16string(u"one\0two\0", 8))},
        ValueCase{"multi_sz empty", REG_MULTI_SZ, textBytes(u"")},
        ValueCase{"dword", REG_DWORD, {0x0A, 0x00, 0x00, 0x80}},
        ValueCase{"dword short", REG_DWORD, {0x01, 0x02, 0x03}},
        ValueCase{"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 0xFF}},
        ValueCase{"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x7F}}, ValueCase{"binary empty", REG_BINARY, {}},
        ValueCase{"unknown type", 0x1234, {0xDE, 0xAD}}, ValueCase{"none", REG_NONE, {}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in test names, so "sz non-ASCII"
      // becomes "sz_non_ASCII".
      std::string name = info.param.label;
      // The cast to unsigned char is needed because isalnum is undefined for negative values,
      // which a plain char may hold.
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(RegistryTest, KeyAndValueNamesKeepSpellingButCompareWithoutCase) {
  // The last name holds a capital U+00C9, which is opened below as the small U+00E9, so the
  // comparison has to ignore case beyond ASCII as well.
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Tavix\\Tavix\u00AE Quarnel \u00C9");
  ASSERT_EQ(setBytes(key, u"WarnThermal", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY opened = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\tavix\\TAVIX\u00AE quarnel \u00E9", 0, KEY_READ, &opened),
      ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(query(opened, u"warnthermal", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));
  RegCloseKey(opened);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // The size goes in as the room in characters, terminator included, and comes out as the length
  // without it. That is why the name can be built from `name` and `size` directly.
  char16_t name[64];
  DWORD size = 64;
  ASSERT_EQ(RegEnumKeyExW(software, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The key was opened in between with other capitals; enumeration must still give the spelling it
  // was created with.
  EXPECT_EQ(std::u16string(name, size), u"Tavix");
  RegCloseKey(software);

  // Creating a path that differs only in case must find the existing key. Were a second one made,
  // the disposition would say so and the tree would hold two keys that no lookup could tell apart.
  DWORD disposition = 0;
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\TAVIX", 0, nullptr, 0, KEY_READ, nullptr, &again,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(again);
}

// `stored` is the text without its terminator, `bufferBytes` the size announced to the query, and
// `expected` the status it must return.
struct SizeCase {
  const char* label;
  std::u16string stored;
  DWORD bufferBytes;
  LONG expected;
};

// Gives each SizeCase its own registry file through the shared fixture.
class RegistryQuerySizes : public RegistryTest, public ::testing::WithParamInterface<SizeCase> {};

// The about box reads "PackageVersion" into 50 bytes: 24 characters and the
// terminator fit, 25 do not.
TEST_P(RegistryQuerySizes, SmallBufferAnswersMoreDataWithTheSizeNeeded) {
  const SizeCase& c = GetParam();
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TAVIX\\Tavix(R) Quarnel\\Selvane");
  ASSERT_EQ(setBytes(key, u"PackageVersion", REG_SZ, textBytes(c.stored)), ERROR_SUCCESS);
  // One byte more than announced is allocated and filled with 0xCC. The extra byte is a sentinel
  // that shows at the end whether the query wrote too far. It also keeps the pointer non-null when
  // zero bytes are announced, so that case is a buffer that is too small and not a question for
  // the size.
  std::vector<BYTE> buffer(c.bufferBytes + 1, 0xCC);
  DWORD size = c.bufferBytes;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"PackageVersion", nullptr, &type, buffer.data(), &size), c.expected)
      << c.label;
  // The size reported is the same whether the data fit or not. 24 characters need (24 + 1) * 2 =
  // 50 bytes and just fit; 25 need 52 and do not. "1.1.0" needs 12, so a buffer of 11 is refused.
  const auto needed = static_cast<DWORD>((c.stored.size() + 1) * 2);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(type, REG_SZ);
  // The contents are compared only on success; after ERROR_MORE_DATA the test asks nothing of the
  // buffer but the untouched sentinel.
  if (c.expected == ERROR_SUCCESS) {
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + size), textBytes(c.stored));
  }
  EXPECT_EQ(buffer[c.bufferBytes], 0xCC) << "wrote past the buffer";
  RegCloseKey(key);
}

// Each limit is tested from both sides: exactly enough room and slightly too little. Empty text
// still takes 2 bytes for its terminator.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RegistryQuerySizes,
    ::testing::Values(SizeCase{"24 chars in 50 bytes", std::u16string(24, u'1'), 50, ERROR_SUCCESS},
                      SizeCase{"25 chars in 50 bytes", std::u16string(25, u'1'), 50, ERROR_MORE_DATA},
                      SizeCase{"exact", u"1.1.0", 12, ERROR_SUCCESS},
                      SizeCase{"one byte short", u"1.1.0", 11, ERROR_MORE_DATA},
                      SizeCase{"zero bytes", u"x", 0, ERROR_MORE_DATA},
                      SizeCase{"empty text", u"", 2, ERROR_SUCCESS}));

TEST_F(RegistryTest, QueryWithoutBufferAnswersTheSize) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Sizes");
  // A null name and an empty name both mean the key's default value: it is set here through null
  // and read below through u"".
  ASSERT_EQ(setBytes(key, nullptr, REG_SZ, textBytes(u"Default")), ERROR_SUCCESS);
  DWORD size = 0;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // "Default" has 7 characters, so with the terminator it takes 8 * 2 = 16 bytes.
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE byte = 0;
  // A data buffer without a size pointer is refused, since the call could not know how much room
  // there is.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, &byte, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationListsKeysInNameOrderAndValuesInSetOrder) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Enum");
  // Subkeys are created out of order on purpose, so that the sorted list below can't come from the
  // order of creation.
  for (const char16_t* sub : {u"beta", u"Alpha", u"gamma"}) RegCloseKey(create(key, sub));
  for (const char16_t* value : {u"z", u"a", u"m"})
    ASSERT_EQ(setBytes(key, value, REG_BINARY, {1}), ERROR_SUCCESS);

  std::vector<std::u16string> keys;
  char16_t name[16];
  for (DWORD i = 0;; ++i) {
    // The size has to be set again in every round, because the call replaces it with the length of
    // the name just returned. Left at 4 after "beta", it would make the next name fail.
    DWORD size = 16;
    const LONG status = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    // ERROR_NO_MORE_ITEMS is the one regular end of the loop; any other failure stops the test
    // instead of passing for a short list.
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    keys.emplace_back(name, size);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));

  DWORD small = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    // Reset in each round for the same reason as with the subkeys. The null data pointers ask for
    // names and types only.
    DWORD size = 16;
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, i, name, &size, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    values.emplace_back(name, size);
  }
  // Unlike subkeys, values are not sorted: z, a, m come back just as they were set.
  EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a", u"m"}));

  DWORD subKeys = 0, valueCount = 0, maxSubKey = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &valueCount,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(valueCount, 3u);
  // The longest subkey name is counted in characters without a terminator: "Alpha" and "gamma"
  // have 5.
  EXPECT_EQ(maxSubKey, 5u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeysAndDeleteTreeRemovesItWhole) {
  // Creates every missing level of the path in one call. The handle to the innermost key is kept
  // open across the deletion so that its fate can be checked afterwards.
  HKEY key = create(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-0000-0000-0000-000000000000}\\InprocServer32");
  ASSERT_EQ(setBytes(key, nullptr, REG_SZ, textBytes(u"/lib/x.so")), ERROR_SUCCESS);

  // The key still has the subkey InprocServer32, so the plain delete must refuse and leave
  // everything in place for the tree delete that follows.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-0000-0000-0000-000000000000}"),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-0000-0000-0000-000000000000}"),
            ERROR_SUCCESS);

  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-0000-0000-0000-000000000000}", 0, KEY_READ,
                          &opened),
            ERROR_FILE_NOT_FOUND);
  // A failed open leaves the output handle null here, so it can't be mistaken for a usable one.
  EXPECT_EQ(opened, nullptr);
  // The parent must survive: only the named key and what lies beneath it go.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);

  DWORD type = 0;
  std::vector<BYTE> data;
  // The handle itself is still valid, but its key is gone, so the answer differs from that for a
  // closed handle. It must still be closed at the end.
  EXPECT_EQ(query(key, nullptr, type, data), ERROR_KEY_DELETED) << "a handle to a deleted key";
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\Missing"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// With a null subkey the call works on the contents of the handle's own key: values and all nested
// keys go, while the key and its handle stay usable.
TEST_F(RegistryTest, DeleteTreeWithoutSubkeyEmptiesTheKeyAndKeepsIt) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Empty");
  RegCloseKey(create(key, u"Child\\Grandchild"));
  ASSERT_EQ(setBytes(key, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
  // The counts start at 9 so that the zeros checked below can only come from the call.
  DWORD subKeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Values");
  ASSERT_EQ(setBytes(key, u"a", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(setBytes(key, u"b", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  // Deletes "a" through its other case. The second attempt then finds nothing, which shows that
  // the first one really removed it.
  EXPECT_EQ(RegDeleteValueW(key, u"A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_FILE_NOT_FOUND);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(query(key, u"b", type, data), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreCheckedForValidityAndAccess) {
  HKEY readOnly = nullptr;
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Access"));
  // Access is fixed when the key is opened: KEY_READ covers neither setting values nor creating
  // subkeys, so both attempts below are denied although the file itself can be written.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Access", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(setBytes(readOnly, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(readOnly, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  // Closing ends the handle at once. Another close and a write must both be recognised as using a
  // dead handle, not reach some other key.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
  EXPECT_EQ(setBytes(readOnly, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
  // The predefined roots are not opened by the caller, so closing one succeeds; the next call
  // still uses it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // Without a place for the handle the open is refused up front, as the caller could never close
  // the key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

// A lookup may not have side effects: a missing file counts as an empty registry, and only a
// change may create it.
TEST_F(RegistryTest, ReadingAMissingFileCreatesNothing) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(file_));
}

// A complete file content that the reader must refuse, with a label that also serves as the test's
// name.
struct DamageCase {
  const char* label;
  std::string text;
};

// Combines the registry file of the fixture with one DamageCase.
class RegistryDamagedFile : public RegistryTest, public ::testing::WithParamInterface<DamageCase> {};

// Reads, key creation and value writes must all answer ERROR_BADDB. A writer that treated
// unreadable content as empty would replace the user's whole registry with its one change, so the
// file's bytes are compared at the end.
TEST_P(RegistryDamagedFile, AnswersBadDatabaseAndKeepsTheFile) {
  const DamageCase& c = GetParam();
  { std::ofstream(file_, std::ios::binary) << c.text; }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB) << c.label;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_BADDB);
  const std::vector<BYTE> one{1, 0, 0, 0};
  // Writes directly to a predefined root, which needs no open. The refusal therefore comes from
  // the write itself and not from an earlier failed open.
  EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"v", 0, REG_DWORD, one.data(), 4), ERROR_BADDB);
  EXPECT_EQ(readFile(file_), c.text) << "the damaged file must not be overwritten";
}

// Each text is closed by a matching end line, so that it is refused for its own fault.
INSTANTIATE_TEST_SUITE_P(
    Damage, RegistryDamagedFile,
    ::testing::Values(
        DamageCase{"empty file", ""},
        DamageCase{"no header", RegistryWithEndLine("key \"HKEY_CURRENT_USER\"\n")},
        DamageCase{"other version", RegistryWithEndLine("QRNREG 9\n")},
        DamageCase{"first version, which had no end line", "QRNREG 1\nkey \"HKEY_CURRENT_USER\"\n"},
        DamageCase{"binary garbage", std::string("\x00\xFF\x13garbage", 10)},
        DamageCase{"unterminated quote", RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\n")},
        DamageCase{"bad escape", RegistryWithEndLine("QRNREG 2\nkey \"HKEY_\\qCURRENT_USER\"\n")},
        DamageCase{"short unicode escape", RegistryWithEndLine("QRNREG 2\nkey \"\\u12\"\n")},
        DamageCase{"value before any key", RegistryWithEndLine("QRNREG 2\nval \"a\" dword 0x1\n")},
        DamageCase{"unknown type",
                   RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\"\nval \"a\" float 1.0\n")},
        DamageCase{"odd hex",
                   RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\"\nval \"a\" binary 012\n")},
        DamageCase{"dword too long",
                   RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\"\nval \"a\" dword 0x123456789\n")},
        DamageCase{"invalid UTF-8", RegistryWithEndLine("QRNREG 2\nkey \"HKEY_\xC3\x28\"\n")},
        DamageCase{"trailing words",
                   RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\"\nval \"a\" sz \"x\" extra\n")},
        DamageCase{"unknown line", RegistryWithEndLine("QRNREG 2\nremove \"HKEY_CURRENT_USER\"\n")},
        DamageCase{"end line only", RegistryWithEndLine("")},
        DamageCase{"byte changed before the end line",
                   [] {
                     std::string text = RegistryWithEndLine("QRNREG 2\nkey \"HKEY_CURRENT_USER\"\n");
                     // Swaps the C for a K without changing the length. The byte count still
                     // matches, so only the checksum can reveal the change.
                     text[text.find("CURRENT")] = 'K';
                     return text;
                   }()},
        DamageCase{"byte count off by one",
                   [] {
                     std::string text = RegistryWithEndLine("QRNREG 2\n");
                     // "QRNREG 2\n" is 9 bytes long. Claiming 8 keeps the checksum correct for the
                     // real text, so the case depends on the count being verified.
                     text.replace(text.find("end 9 "), 6, "end 8 ");
                     return text;
                   }()},
        DamageCase{"text after the end line",
                   RegistryWithEndLine("QRNREG 2\n") + "key \"HKEY_CURRENT_USER\"\n"},
        DamageCase{"empty line after the end line", RegistryWithEndLine("QRNREG 2\n") + "\n"},
        DamageCase{"key deeper than a registry nests",
                   [] {
                     std::string line = "QRNREG 2\nkey \"HKEY_CURRENT_USER\"";
                     // The loop includes the limit, so it adds kRegistryMaxKeyDepth + 1 keys
                     // beneath the root key: with a limit of 3 it would run for levels 0 to 3 and
                     // add 4.
                     for (int level = 0; level <= kRegistryMaxKeyDepth; ++level) line += " \"k\"";
                     return RegistryWithEndLine(line + "\n");
                   }()},
        DamageCase{"words after the end line's checksum",
                   [] {
                     std::string text = RegistryWithEndLine("QRNREG 2\n");
                     // Inserts before the final newline, so the extra word stands on the end line
                     // itself and not on a line after it.
                     text.insert(text.size() - 1, " 0");
                     return text;
                   }()}),
    [](const auto& info) {
      // Same rule as for the value types: all but letters and digits becomes an underscore, so
      // "end line only" turns into "end_line_only".
      std::string name = info.param.label;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(RegistryTest, KeysAreCreatedAsDeepAsTheFileHoldsAndNoDeeper) {
  std::u16string path = u"k";
  // The path starts with one key and the loop adds one for each level from 1 up to below the
  // limit, which gives exactly kRegistryMaxKeyDepth keys under the root.
  for (int level = 1; level < kRegistryMaxKeyDepth; ++level) path += u"\\k";
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  HKEY deeper = nullptr;
  // The new key is named relative to the deepest handle. Its own path has one level only, so the
  // limit has to be measured from the root and not from the handle.
  EXPECT_EQ(RegCreateKeyExW(key, u"k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  // Opening the deepest path again shows that a tree at the limit is also accepted when looked up,
  // so the writer can't produce a file that the reader refuses.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The counterpart of the damage case that nests one key deeper: here the loop stops before the
// limit, and exactly kRegistryMaxKeyDepth keys must be read.
TEST_F(RegistryTest, TextFormReadsKeysAsDeepAsARegistryNests) {
  std::string line = "QRNREG 2\nkey \"HKEY_CURRENT_USER\"";
  for (int level = 0; level < kRegistryMaxKeyDepth; ++level) line += " \"k\"";
  const std::unique_ptr<RegistryKeyNode> root = RegistryFromText(RegistryWithEndLine(line + "\n"));
  ASSERT_TRUE(root);
  int depth = 0;
  // Follows the single chain of subkeys and counts one step for each key below HKEY_CURRENT_USER,
  // which is not counted itself.
  for (const RegistryKeyNode* key = root->FindSubkey(u"HKEY_CURRENT_USER"); key && !key->subkeys.empty();
       key = key->subkeys.front().get())
    ++depth;
  EXPECT_EQ(depth, kRegistryMaxKeyDepth);
}

TEST_F(RegistryTest, TextFormReadsBackWithAndWithoutCarriageReturns) {
  // The lines end in CR LF, and a comment and an empty line stand between them; both must be
  // skipped. Each level of a key path is a quoted word of its own, and an empty value name means
  // the default value.
  const std::string text = RegistryWithEndLine(
      "QRNREG 2\r\n# a comment\r\n\r\nkey \"HKEY_CURRENT_USER\" \"Software\"\r\nval \"\" sz "
      "\"caf\xC3\xA9\"\r\n"
      "val \"n\" dword 0x0000002a\r\n");
  { std::ofstream(file_, std::ios::binary) << text; }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(query(key, nullptr, type, data), ERROR_SUCCESS);
  // The file holds UTF-8, where the bytes C3 A9 are one character; the value read back holds it as
  // the single UTF-16 unit 00E9, with a terminator added.
  EXPECT_EQ(data, textBytes(u"caf\u00E9"));
  ASSERT_EQ(query(key, u"n", type, data), ERROR_SUCCESS);
  // 0x2a is 42, and the lowest byte comes first.
  EXPECT_EQ(data, (std::vector<BYTE>{42, 0, 0, 0}));
  RegCloseKey(key);
}

TEST_F(RegistryTest, EndLineCountsTheBytesBeforeItAndTheirCrc32) {
  // The example of the format's description; the numbers are zlib's CRC-32 of the lines above them.
  const std::string body =
      "QRNREG 2\n"
      "key \"HKEY_CLASSES_ROOT\" \"CLSID\" \"{5593C5E3-006F-4658-BE1D-8E9E18159224}\"\n"
      "val \"\" sz \"Server Class\"\n"
      "val \"Count\" dword 0x0000000a\n"
      "val \"Blob\" binary 0102ff\n"
      "key \"HKEY_CURRENT_USER\" \"Software\"\n";
  // The six lines have 9 + 73 + 25 + 29 + 25 + 35 = 196 bytes, each with its line feed. The end
  // line does not count itself.
  EXPECT_EQ(RegistryWithEndLine(body), body + "end 196 0x3f801e87\n");
  const auto tree = RegistryFromText(body + "end 196 0x3f801e87\n");
  ASSERT_NE(tree, nullptr);
  EXPECT_NE(tree->FindSubkey(u"HKEY_CURRENT_USER"), nullptr);
  std::string crlf;
  // Turns every LF into CR LF, which makes the text 6 bytes longer. The same count of 196 and the
  // same checksum must still hold, so carriage returns are left out before counting.
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_NE(RegistryFromText(crlf + "end 196 0x3f801e87\r\n"), nullptr) << "CR LF counts as LF";
  // Only the last digit of the checksum differs, which must be enough to refuse the text.
  EXPECT_EQ(RegistryFromText(body + "end 196 0x3f801e88\n"), nullptr);
}

// A file cut anywhere loses what came after the cut: it must be refused, and
// no later write may make the loss permanent.
TEST_F(RegistryTest, FileCutAtAnyLineEndOrInsideANumberIsRefusedAndKept) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Cut");
  // The bytes 2a 13 00 00 are written to the file as 0x0000132a, which the test later searches for
  // to cut inside it.
  ASSERT_EQ(setBytes(key, u"count", REG_DWORD, {0x2a, 0x13, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(setBytes(key, u"name", REG_SZ, textBytes(u"kept")), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Cut\\Last"));
  const std::string whole = readFile(file_);
  ASSERT_EQ(whole.back(), '\n');

  // `length` is the number of bytes kept from the start of the whole file; `where` names the cut
  // in a failure message.
  struct Cut {
    std::string where;
    std::size_t length;
  };
  std::vector<Cut> cuts{{"empty file", 0}};
  // Collects every line end but the last: once `at + 1` reaches the file's size the text would be
  // complete, and that is no cut. The length `at + 1` keeps the newline, so what remains consists
  // of whole, well-formed lines.
  for (std::size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1))
    cuts.push_back({"after line end at " + std::to_string(at), at + 1});
  const std::size_t number = whole.find("0x0000132a");
  ASSERT_NE(number, std::string::npos) << whole;
  // Keeps the six characters "0x0000", which still look like a number but with another value.
  cuts.push_back({"inside the dword", number + 6});
  // Searches from the back, because only the last match is sure to be the end line; the same
  // letters may occur in the content before it.
  const std::size_t end = whole.rfind("end ");
  // Keeps "end " and the first digit of the count.
  cuts.push_back({"inside the byte count", end + 5});
  // Drops the newline and the last three digits of the checksum.
  cuts.push_back({"inside the checksum", whole.size() - 4});
  // Everything but the final newline is there, and even that is refused: a file counts as whole
  // only with its last line ended.
  cuts.push_back({"before the last line end", whole.size() - 1});

  const std::vector<BYTE> one{1, 0, 0, 0};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.where);
    // Each cut starts from the complete text, not from what the previous round left, so the cuts
    // don't depend on each other.
    const std::string text = whole.substr(0, cut.length);
    { std::ofstream(file_, std::ios::binary | std::ios::trunc) << text; }
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Cut", 0, KEY_READ, &opened), ERROR_BADDB);
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"v", 0, REG_DWORD, one.data(), 4), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &opened, nullptr),
              ERROR_BADDB);
    // Compared after all three calls, so that neither the failed open nor either of the failed
    // writes has touched the file.
    EXPECT_EQ(readFile(file_), text);
  }
  { std::ofstream(file_, std::ios::binary | std::ios::trunc) << whole; }
  // Once the whole file is back it must be readable in the same process: a refusal may not stick
  // after the damage is gone.
  HKEY last = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Cut\\Last", 0, KEY_READ, &last), ERROR_SUCCESS);
  RegCloseKey(last);
}

// The pid of a process that has ended.
pid_t endedProcess() {
  // The child leaves through _exit, which skips exit handlers and the flushing of buffers
  // inherited from the test. The waitpid is needed too: until it is reaped, an ended child keeps
  // its pid and would still look alive.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(RegistryTest, WriteRemovesTemporaryFilesOfWritersThatDied) {
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Before"));
  const std::string base = file_.string() + ".tmp.";
  // Three leftovers are prepared: one of a process that has ended, one of a process that runs, and
  // one whose ending is no pid at all. Only the first may be removed; deleting the second could
  // destroy another writer's work.
  const std::string dead = base + std::to_string(endedProcess());
  const std::string alive = base + std::to_string(getppid());  // a writer still at work, as far as we know
  const std::string unrelated = base + "notapid";
  for (const auto& path : {dead, alive, unrelated}) std::ofstream(path) << "QRNREG 2\nkey \"HKEY_CUR";

  // The clean-up happens as part of a write, so a change has to be made to trigger it.
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\After"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(unrelated));
  // The write that has just finished may not leave a temporary file under this process's own pid
  // either.
  EXPECT_FALSE(fs::exists(base + std::to_string(getpid())));
  HKEY after = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\After", 0, KEY_READ, &after), ERROR_SUCCESS);
  RegCloseKey(after);
  // The registry leaves these two alone, so the test removes them itself.
  fs::remove(alive);
  fs::remove(unrelated);
}

TEST_F(RegistryTest, WriteKeepsTheFilesModeAndANewFileIsTheUsersOnly) {
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Mode"));
  // A newly made file has mode 0600, as a user's settings are nobody else's business.
  EXPECT_EQ(fs::status(file_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(file_, shared);
  // Another write must keep 0640. If the content is replaced by way of a new file, that file would
  // have 0600 unless the old mode is carried over.
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Mode\\Again"));
  EXPECT_EQ(fs::status(file_).permissions(), shared);
}

TEST_F(RegistryTest, RegistryFileThatIsALinkStaysALink) {
  // The target lies beside the registry file, so the link can name it by its file name alone; a
  // relative link is resolved from the folder that holds the link.
  const fs::path target = file_.parent_path() / (file_.filename().string() + ".target");
  // The target is removed first, so the link points to nothing and the first write has to create
  // the file behind it.
  fs::remove(target);
  fs::create_symlink(target.filename(), file_);
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Linked"));
  // symlink_status looks at the link itself, while fs::status would follow it. Replacing the path
  // by a rename would have turned the link into a plain file.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
  EXPECT_NE(readFile(target).find("Linked"), std::string::npos);
  fs::remove(file_);
  fs::remove(target);
}

// Works on a tree in memory, without the registry file, and checks that writing it as text and
// reading it back loses nothing.
TEST_F(RegistryTest, EmptyKeysAndSpecialNamesSurviveTheTextForm) {
  RegistryKeyNode root;
  auto& user = root.CreateSubkey(u"HKEY_CURRENT_USER");
  user.CreateSubkey(u"empty key");
  // The name holds the characters that the text form has to escape: a quote, a backslash and a
  // newline. The lone surrogate at the end has no valid UTF-8 form and must survive as well.
  auto& odd = user.CreateSubkey(u"q\"uote\\back\nline \u00E9 \xDC00");
  odd.SetValue(u"", REG_SZ, textBytes(u"default"));
  odd.SetValue(u"\"", REG_BINARY, {});
  const std::string text = RegistryToText(root);
  const auto back = RegistryFromText(text);
  ASSERT_NE(back, nullptr) << text;
  // Comparing the texts compares the whole trees at once, including the order of keys and values.
  EXPECT_EQ(RegistryToText(*back), text);
  const RegistryKeyNode* readUser = back->FindSubkey(u"hkey_current_user");
  ASSERT_NE(readUser, nullptr);
  EXPECT_NE(readUser->FindSubkey(u"EMPTY KEY"), nullptr);
  // Looked up with the capital U+00C9 while the name was stored with the small letter; the check
  // below makes sure that the stored spelling is what was kept.
  const RegistryKeyNode* readOdd = readUser->FindSubkey(u"q\"uote\\back\nline \u00C9 \xDC00");
  ASSERT_NE(readOdd, nullptr);
  EXPECT_EQ(readOdd->name, u"q\"uote\\back\nline \u00E9 \xDC00");
  ASSERT_NE(readOdd->FindValue(u"\""), nullptr);
}

// Three child processes add 40 values each to the same key. Every write reads the file, changes it
// and writes it back, so without a lock around the whole sequence one process would overwrite what
// another had just added.
TEST_F(RegistryTest, ChangesOfTwoProcessesWritingAtOnceAreAllKept) {
  constexpr int kWrites = 40;
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Shared"));
  // Builds the body of one child. Its result becomes the exit code: 1 if the key did not open, 2
  // if a write failed, 0 if all went well.
  auto writer = [](char16_t prefix) {
    return [prefix] {
      for (int i = 0; i < kWrites; ++i) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_WRITE, &key) != ERROR_SUCCESS)
          return 1;
        // The name is the prefix and two digits, so i = 27 gives "a27" in the first child. No two
        // writes share a name, which is what makes the final count meaningful.
        const std::u16string name = std::u16string(1, prefix) +
                                    std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) +
                                    std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        const DWORD value = static_cast<DWORD>(i);
        const LONG status =
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return 2;
      }
      return 0;
    };
  };
  std::vector<pid_t> children;
  for (char16_t prefix : {u'a', u'b', u'c'}) {
    const pid_t pid = fork();
    // All children are started before the first is waited for, so that their writes overlap. _exit
    // keeps a child from going on with the rest of the test.
    if (pid == 0) _exit(writer(prefix)());
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so this is checked before the code is looked
    // at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // 3 * 40 = 120 different names. A smaller number means that a change was lost although its
  // writer was told it had succeeded.
  EXPECT_EQ(values, 3u * kWrites);
  RegCloseKey(key);
}

// The parent has already used the file when the child changes it. The parent's next write must
// start from the file's present content; working from an older copy would drop the child's key.
TEST_F(RegistryTest, ChangeOfAnotherProcessIsSeenAndKept) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Mine");
  ASSERT_EQ(setBytes(key, u"parent", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(inChildProcess([] {
              HKEY other = nullptr;
              if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Theirs", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &other, nullptr) != ERROR_SUCCESS)
                return 1;
              RegCloseKey(other);
              return 0;
            }),
            0);
  // This write is the risky step: the key of the other process has to be there both for a lookup
  // and in the file's text afterwards.
  ASSERT_EQ(setBytes(key, u"after", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  HKEY theirs = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Theirs", 0, KEY_READ, &theirs), ERROR_SUCCESS);
  RegCloseKey(theirs);
  RegCloseKey(key);
  EXPECT_NE(readFile(file_).find("Theirs"), std::string::npos);
}

TEST_F(RegistryTest, AbandonedTransactionLeavesTheRegistryAsItWas) {
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Before"));
  const std::string before = readFile(file_);
  {
    // Leaves the scope without a commit, so its destructor has to discard the changes.
    RegistryTransaction transaction;
    ASSERT_EQ(transaction.Status(), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\During"));
    HKEY during = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\During", 0, KEY_READ, &during), ERROR_SUCCESS)
        << "a transaction sees its own changes";
    RegCloseKey(during);
  }
  // The file is compared byte for byte, and the lookup after it shows that the discarded key has
  // not stayed in memory either.
  EXPECT_EQ(readFile(file_), before);
  HKEY during = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\During", 0, KEY_READ, &during),
            ERROR_FILE_NOT_FOUND);

  {
    RegistryTransaction transaction;
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Committed"));
    // The commit has to come before the end of the scope. Its status matters, as this is where the
    // changes are written.
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  }
  // Checked from another process, where the committed key has to be found as well.
  EXPECT_EQ(inChildProcess([] {
              HKEY key = nullptr;
              return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Committed", 0, KEY_READ, &key) ==
                             ERROR_SUCCESS
                         ? 0
                         : 1;
            }),
            0);
}

// The system file beneath the user's: what the system file holds is found
// where the user's file lacks it, and changes go to one file only.
class RegistryLayersTest : public RegistryTest {
 protected:
  const fs::path& system_ = registry_.systemPath();

  // Runs `change` with changes sent to the system file.
  template <class Change>
  static void inSystemFile(Change change) {
    // The choice holds for the whole process, so it must be set back afterwards or later changes
    // would land in the wrong file. A failed ASSERT within `change` returns from that function
    // only, so the line that resets the choice still runs.
    RegistrySetChangedFile(RegistryFileChoice::System);
    change();
    RegistrySetChangedFile(RegistryFileChoice::User);
  }

  // Reads a number below HKEY_LOCAL_MACHINE through both layers. A missing key, a missing value
  // and data that is not 4 bytes long all give nullopt, so a test can state absence directly.
  static std::optional<DWORD> dword(const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG status = query(key, name, type, data);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || data.size() != 4) return std::nullopt;
    // Puts the bytes together with the lowest first. The top byte is widened to DWORD before its
    // shift, because as a signed int a value of 0x80 or more would run into the sign bit.
    return static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
  }

  // The reverse of the sum in dword(): 7 becomes 07 00 00 00, whatever the byte order of the
  // machine.
  static std::vector<BYTE> le(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
  }

  // Lists the names in the order in which the registry enumerates them. A key that can't be opened
  // gives an empty list, the same as a key without subkeys.
  static std::vector<std::u16string> subkeysOf(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    std::vector<std::u16string> names;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char16_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = 256;
      if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    RegCloseKey(key);
    return names;
  }
};

TEST_F(RegistryLayersTest, LookupsFindTheSystemFilesItemsThatTheUsersFileLacks) {
  // Prepares the lower layer: one value and one subkey that only the system file has, and one of
  // each that the user's file will hold as well.
  inSystemFile([&] {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product");
    ASSERT_EQ(setBytes(key, u"Installed", REG_DWORD, le(1)), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, u"Shared", REG_DWORD, le(2)), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\FromSystem"));
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\Both"));
  });
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product");
  // Written with a small s, so the user's value has to cover the system's "Shared" by a comparison
  // without case.
  ASSERT_EQ(setBytes(key, u"shared", REG_DWORD, le(3)), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\both"));
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\A user's"));

  EXPECT_EQ(dword(u"SOFTWARE\\Product", u"Installed"), 1u);
  EXPECT_EQ(dword(u"SOFTWARE\\Product", u"Shared"), 3u) << "the user's value stands over the system's";
  // Both and both merge into one entry, and the three names come out in one sorted list, not one
  // file's keys after the other's.
  EXPECT_EQ(subkeysOf(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product"),
            (std::vector<std::u16string>{u"A user's", u"Both", u"FromSystem"}))
      << "one key of both files, spelt as the system file spells it";
  EXPECT_EQ(readFile(system_).find("user"), std::string::npos)
      << "the user's changes stay in the user's file";
  // Writing to a key that the system file also holds must not copy that key's other values into
  // the user's file.
  EXPECT_EQ(readFile(file_).find("Installed"), std::string::npos);
}

TEST_F(RegistryLayersTest, AFreshProcessWithoutAUserFileReadsTheSystemFile) {
  inSystemFile([&] {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product");
    ASSERT_EQ(setBytes(key, u"Installed", REG_DWORD, le(7)), ERROR_SUCCESS);
    RegCloseKey(key);
  });
  EXPECT_FALSE(fs::exists(file_));
  // Mode 0644, unlike the 0600 of a user's own file.
  EXPECT_EQ(fs::status(system_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
      << "every user reads the system file";
  EXPECT_EQ(inChildProcess([] { return dword(u"SOFTWARE\\Product", u"Installed") == 7u ? 0 : 1; }), 0);
}

TEST_F(RegistryLayersTest, ChangingAKeyOfTheSystemFileWritesItIntoTheUsersFile) {
  inSystemFile([&] { RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\Deep")); });
  const std::string systemBefore = readFile(system_);
  HKEY key = nullptr;
  // The key exists only in the system file, yet it can be opened for writing: the access asked for
  // concerns the handle, and the write then goes to the file chosen for changes.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\Deep", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(setBytes(key, u"Mine", REG_DWORD, le(5)), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY))
      << "the system file's key was there already";
  // Neither the new value nor the create call may have touched the system file.
  EXPECT_EQ(readFile(system_), systemBefore);
  EXPECT_NE(readFile(file_).find("Mine"), std::string::npos);
  EXPECT_EQ(dword(u"SOFTWARE\\Product\\Deep", u"Mine"), 5u);
}

TEST_F(RegistryLayersTest, DeletingRemovesOnlyWhatTheFileThatTakesChangesHolds) {
  inSystemFile([&] {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product");
    ASSERT_EQ(setBytes(key, u"Value", REG_DWORD, le(1)), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product\\Sub"));
  });
  const std::string systemBefore = readFile(system_);
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product");
  // The value can be read through the merged view at this point, but deleting looks only into the
  // user's file, so the answer is that there is none.
  EXPECT_EQ(RegDeleteValueW(key, u"Value"), ERROR_FILE_NOT_FOUND) << "the user's file holds no such value";
  ASSERT_EQ(setBytes(key, u"Value", REG_DWORD, le(2)), ERROR_SUCCESS);
  EXPECT_EQ(dword(u"SOFTWARE\\Product", u"Value"), 2u);
  // Now the user's file has a value of its own to remove. Deleting it uncovers the system's 1
  // again; no mark is left behind that would hide it.
  EXPECT_EQ(RegDeleteValueW(key, u"Value"), ERROR_SUCCESS);
  EXPECT_EQ(dword(u"SOFTWARE\\Product", u"Value"), 1u) << "the system's value shows again";
  // The same rule for subkeys: Sub lives in the system file alone, so the delete finds nothing and
  // the list below still shows it.
  EXPECT_EQ(RegDeleteTreeW(key, u"Sub"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(subkeysOf(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product"), std::vector<std::u16string>{u"Sub"});
  EXPECT_EQ(readFile(system_), systemBefore);

  // The same kind of delete succeeds once the system file is the one that takes changes.
  inSystemFile([&] { EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Product"), ERROR_SUCCESS); });
  EXPECT_EQ(dword(u"SOFTWARE\\Product", u"Value"), std::nullopt);
}

TEST_F(RegistryLayersTest, ATransactionOfTheSystemFileWritesItOnceAndLeavesTheUsersFile) {
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Settings"));
  const std::string userBefore = readFile(file_);
  // The transaction is opened and committed while the system file is chosen, so both its start and
  // its write concern that file.
  inSystemFile([&] {
    RegistryTransaction transaction;
    ASSERT_EQ(transaction.Status(), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32"));
    // The new key is visible inside the transaction although the file does not exist yet.
    EXPECT_EQ(subkeysOf(HKEY_CLASSES_ROOT, u"CLSID"), std::vector<std::u16string>{u"{X}"});
    EXPECT_FALSE(fs::exists(system_)) << "nothing is written before the commit";
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  });
  EXPECT_NE(readFile(system_).find("InprocServer32"), std::string::npos);
  EXPECT_EQ(readFile(file_), userBefore);
}

TEST_F(RegistryLayersTest, ADamagedSystemFileAnswersBadDatabaseAndIsKept) {
  // A well-formed start without an end line, so the file counts as cut off.
  std::ofstream(system_, std::ios::binary) << "QRNREG 2\nkey \"HKEY_LOCAL_MACHINE\"\n";
  const std::string before = readFile(system_);
  HKEY key = nullptr;
  // There is no user's file here. Still the answer is ERROR_BADDB and not that the key is missing:
  // a damaged layer may not be passed over in silence.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_BADDB);
  inSystemFile([&] {
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADDB);
  });
  EXPECT_EQ(readFile(system_), before);
}

TEST_F(RegistryLayersTest, FoldersMadeForAFileAreAsOpenAsTheFileWhateverTheUmask) {
  // Returns a result instead of using create(), because it runs in a child process whose failed
  // expectations would not be seen by the parent.
  const auto made = [](HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  };
  // Mode 0755: all may enter and read, only the owner may write.
  const auto everyoneReads = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  // None (what mkdir is asked for is made), a desktop user's, and one that narrows the system's folders.
  for (const mode_t mask : {0000, 0002, 0077}) {
    SCOPED_TRACE(mask);
    const fs::path top = file_.parent_path() / "made-folders";
    // Starts from nothing, so that every folder checked below is made by the registry under the
    // current umask.
    fs::remove_all(top);
    const fs::path systemFile = top / "etc" / "qrnse" / "registry";
    const fs::path userFile = top / "home" / ".config" / "qrnse" / "registry";
    // The umask and the variables are changed in a child only, so they end with it and do not
    // reach the other tests. Exit code 1 stands for the system file, 2 for the user's.
    ASSERT_EQ(inChildProcess([&] {
                umask(mask);
                setenv("QRN_SYSTEM_REGISTRY_FILE", systemFile.c_str(), 1);
                setenv("QRN_REGISTRY_FILE", userFile.c_str(), 1);
                RegistrySetChangedFile(RegistryFileChoice::System);
                if (!made(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Everyone")) return 1;
                RegistrySetChangedFile(RegistryFileChoice::User);
                return made(HKEY_CURRENT_USER, u"Software\\Mine") ? 0 : 2;
              }),
              0);
    for (const fs::path& folder : {top / "etc", top / "etc" / "qrnse"})
      EXPECT_EQ(fs::status(folder).permissions(), everyoneReads) << folder;
    // The user's folders must be 0700, though they were made by the same process under the same
    // umask as the open ones.
    for (const fs::path& folder :
         {top / "home", top / "home" / ".config", top / "home" / ".config" / "qrnse"})
      EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    fs::remove_all(top);
  }
}

// One environment and the path it must lead to. A null pointer means the variable is not set,
// which is a different case from an empty text.
struct LocationCase {
  const char* label;
  const char* registryFile;
  const char* configHome;
  const char* home;
  std::string expected;
};

// Needs no registry file, as only the path is worked out; so it does not build on RegistryTest.
class RegistryLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RegistryLocation, FileFollowsTheEnvironment) {
  const LocationCase& c = GetParam();
  // Turns a null pointer into nullopt, since an std::string can't be made from null.
  const auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
  const fixture::ScopedVariable registryFile("QRN_REGISTRY_FILE", value(c.registryFile));
  const fixture::ScopedVariable configHome("XDG_CONFIG_HOME", value(c.configHome));
  const fixture::ScopedVariable home("HOME", value(c.home));
  EXPECT_EQ(RegistryStore::FilePath(), c.expected) << c.label;
}

// The first usable variable wins: QRN_REGISTRY_FILE as it stands, then XDG_CONFIG_HOME, then HOME
// with .config added. A relative XDG_CONFIG_HOME such as "cfg" is skipped, as the result would
// depend on the current folder. The last case sets QRN_REGISTRY_FILE to an empty text, which
// counts as not set.
INSTANTIATE_TEST_SUITE_P(
    Environment, RegistryLocation,
    ::testing::Values(LocationCase{"explicit file", "/tmp/r.qreg", "/cfg", "/home/u", "/tmp/r.qreg"},
                      LocationCase{"config home", nullptr, "/cfg", "/home/u", "/cfg/qrnse/registry"},
                      LocationCase{"relative config home ignored", nullptr, "cfg", "/home/u",
                                   "/home/u/.config/qrnse/registry"},
                      LocationCase{"home", "", nullptr, "/home/u", "/home/u/.config/qrnse/registry"}));

// An empty variable gives the same path as a missing one; otherwise the registry would be left
// with an empty file name.
TEST(RegistrySystemLocation, SystemFileFollowsItsVariableElseLivesInEtc) {
  const struct {
    std::optional<std::string> variable;
    std::string expected;
  } cases[] = {
      {"/srv/r.qreg", "/srv/r.qreg"},
      {std::nullopt, "/etc/qrnse/registry"},
      {"", "/etc/qrnse/registry"},
  };
  for (const auto& c : cases) {
    const fixture::ScopedVariable system("QRN_SYSTEM_REGISTRY_FILE", c.variable);
    EXPECT_EQ(RegistryStore::SystemFilePath(), c.expected) << c.variable.value_or("(none)");
  }
}
}  // namespace
