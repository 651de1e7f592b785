// Seeds of the platform readers' fuzz targets: compound files written by our
// own writer, registry files written from a tree, and registration scripts
// using every construct of the language.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "platform/PeResourceUpdater.h"
#include "platform/Registry.h"
#include "platform/RegistryText.h"
#include "platform/StreamIo.h"
#include "testing/TempFile.h"
#include "testing/builders/FuzzSeeds.h"

namespace {

constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

void check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(std::string(what) + " failed");
}

void addStream(IStorage* storage, const char16_t* name, std::size_t size) {
  CComPtr<IStream> stream;
  check(storage->CreateStream(name, kCreate & ~STGM_CREATE, 0, 0, &stream), "creating a stream");
  std::vector<BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
  if (size > 0) check(writeAll(stream, bytes), "writing a stream");
}

// A compound file as our writer makes it; `fill` adds the elements to its root.
template <class Fill>
std::vector<std::uint8_t> compoundFile(Fill&& fill) {
  const fixture::TempFile file({}, "seed.qrw");
  {
    CComPtr<IStorage> root;
    check(StgCreateDocfile(file.wide().c_str(), kCreate, 0, &root), "creating a compound file");
    fill(root.p);
    check(root->Commit(0), "committing a compound file");
  }
  std::ifstream in(file.path(), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void compoundSeeds(fixture::FuzzSeeds& seeds) {
  const char* target = "compound_open_fuzz";
  seeds.add(target, "empty.qrw", compoundFile([](IStorage*) {}));
  seeds.add(target, "small_stream.qrw",
            compoundFile([](IStorage* root) { addStream(root, u"Contents", 100); }));
  // Above the mini stream cutoff, so the stream lives in regular sectors.
  seeds.add(target, "large_stream.qrw",
            compoundFile([](IStorage* root) { addStream(root, u"Image", 5000); }));
  seeds.add(target, "nested.qrw", compoundFile([](IStorage* root) {
              addStream(root, u"Workspace", 300);
              CComPtr<IStorage> child;
              check(root->CreateStorage(u"Setup", kCreate & ~STGM_CREATE, 0, 0, &child),
                    "creating a storage");
              addStream(child, u"Config", 64);
              CComPtr<IStorage> grandchild;
              check(child->CreateStorage(u"Inner", kCreate & ~STGM_CREATE, 0, 0, &grandchild),
                    "creating a storage");
              addStream(grandchild, u"Empty", 0);
            }));
  // Enough entries for several directory sectors and a deep sibling tree.
  seeds.add(target, "many_entries.qrw", compoundFile([](IStorage* root) {
              for (int i = 0; i < 40; ++i) {
                const std::u16string name = u"Stream" +
                                            std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                            std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
                addStream(root, name.c_str(), static_cast<std::size_t>(i * 13));
              }
            }));
  // The shapes that stress a reader, near the directory's limits: storages
  // nested 60 deep and 3,000 streams beside one another (half a megabyte of
  // entries), so that mutations start from large directories and chains
  // instead of having to grow them; the target's maximum length lets them
  // grow to several megabytes.
  seeds.add(target, "large.qrw", compoundFile([](IStorage* root) {
              CComPtr<IStorage> storage = root;
              for (int depth = 0; depth < 60; ++depth) {
                CComPtr<IStorage> child;
                check(storage->CreateStorage(u"Level", kCreate & ~STGM_CREATE, 0, 0, &child),
                      "creating a storage");
                addStream(child, u"Data", 8);
                storage = child;
              }
              for (int i = 0; i < 3000; ++i) {
                const std::string digits = std::to_string(i);
                addStream(root, (u"S" + std::u16string(digits.begin(), digits.end())).c_str(), 1);
              }
              addStream(root, u"Image", 64u << 10);
            }));
}

void registrySeeds(fixture::FuzzSeeds& seeds) {
  const char* target = "registry_text_fuzz";
  RegistryKeyNode tree;
  RegistryKeyNode& clsid = tree.CreateSubkey(u"HKEY_CLASSES_ROOT").CreateSubkey(u"CLSID");
  RegistryKeyNode& server = clsid.CreateSubkey(u"{5593C5E3-006F-4658-BE1D-8E9E18159224}");
  const auto text = [](std::u16string_view s) {
    std::vector<BYTE> bytes;
    for (char16_t c : s) bytes.insert(bytes.end(), {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  server.SetValue(u"", REG_SZ, text(u"Server \"Class\"\t\\ \u00e9"));
  server.SetValue(u"Path", REG_EXPAND_SZ, text(u"%HOME%/lib"));
  std::vector<BYTE> multi = text(u"one");
  const std::vector<BYTE> two = text(u"two");
  multi.insert(multi.end(), two.begin(), two.end());
  multi.insert(multi.end(), {0, 0});
  server.SetValue(u"List", REG_MULTI_SZ, multi);
  server.SetValue(u"Count", REG_DWORD, {0x0a, 0, 0, 0});
  server.SetValue(u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  server.SetValue(u"Blob", REG_BINARY, {0x01, 0x02, 0xff});
  server.SetValue(u"Odd", 0x1234, {0xde, 0xad});
  server.SetValue(u"Short", REG_DWORD, {1});  // not its type's usual form: written raw
  server.CreateSubkey(u"Empty");
  tree.CreateSubkey(u"HKEY_CURRENT_USER").CreateSubkey(u"Software");
  const std::string written = RegistryToText(tree);
  seeds.add(target, "tree.txt", written);
  std::string crlf;
  for (char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  seeds.add(target, "tree_crlf.txt", "# a comment\n\n" + crlf);
  seeds.add(target, "empty_registry.txt", RegistryToText(RegistryKeyNode()));
}

constexpr const char* kClassScript = R"(HKCR
{
  'QrnSEServer.Workspace.1' = s 'Workspace Class'
  {
    CLSID = s '{3A7E51B6-70AA-42D9-9701-018F1AFC7E0A}'
  }
  NoRemove CLSID
  {
    ForceRemove {3A7E51B6-70AA-42D9-9701-018F1AFC7E0A} = s 'Workspace Class'
    {
      ProgID = s 'QrnSEServer.Workspace.1'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      Programmable
      TypeLib = s '{3A7E51B6-70AA-42D9-9701-018F1AFC7E0B}'
    }
  }
}
)";

constexpr const char* kEveryConstruct = R"(# every value type, flag and quoting form
HKEY_CURRENT_USER
{
  Software
  {
    Delete Obsolete
    'It''s quoted' = e '%MODULEDIR%/help 100%%'
    {
      val Count = d '0x10'
      val Plain = d 42
      val Bytes = b '00ff10'
      val '' = s ''
    }
  }
}
HKLM { NoRemove SOFTWARE { Vendor } }
hku { }
)";

void registrarSeeds(fixture::FuzzSeeds& seeds) {
  seeds.add("registrar_script_fuzz", "class.rgs", kClassScript);
  seeds.add("registrar_script_fuzz", "every_construct.rgs", kEveryConstruct);
}

// The update package template as built, and it carrying an image, so that the
// fuzzer starts from both layouts the updater writes.
void peResourceSeeds(fixture::FuzzSeeds& seeds) {
  std::ifstream in(QRN_PELLAR_TEMPLATE, std::ios::binary);
  const std::vector<std::uint8_t> exe((std::istreambuf_iterator<char>(in)), {});
  if (exe.empty())
    throw std::runtime_error(std::string("the update package template is not built: ") + QRN_PELLAR_TEMPLATE);
  seeds.add("pe_resource_fuzz", "template.exe", exe);
  CPeResourceUpdater updater;
  if (updater.Load(exe) != PeUpdateError::None) throw std::runtime_error("the template is refused");
  const std::vector<BYTE> image(600, 0xA5);
  updater.Update(PeResourceKey::ofName(u"RAW_FILE"), PeResourceKey::ofId(125), 0, &image);
  std::vector<BYTE> package;
  if (updater.Write(package) != PeUpdateError::None) throw std::runtime_error("the template is not written");
  seeds.add("pe_resource_fuzz", "package.exe", package);
}

}  // namespace

int main(int argc, char** argv) {
  return fixture::runFuzzSeeds(argc, argv, [](fixture::FuzzSeeds& seeds) {
    compoundSeeds(seeds);
    registrySeeds(seeds);
    registrarSeeds(seeds);
    peResourceSeeds(seeds);
  });
}
