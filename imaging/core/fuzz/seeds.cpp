// Writes the seeds of the image core's fuzz targets: "prog <dir>" fills
// <dir>/archive_load_fuzz/ with archived buffers of every colour model and
// sample size (with overlay, objects and tags), and single channels, objects
// and tags, each as its class name followed by its record.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imaging/core/Archive.h"
#include "imaging/core/MemFile.h"
#include "imaging/core/fuzz/LoadableClasses.h"
#include "imaging/core/tests/support/BufferTestSupport.h"

namespace {

std::filesystem::path g_folder;

void WriteSeed(const std::string& name, CObject& object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteClass(object.GetRuntimeClass());
    object.Serialize(ar);
  }
  std::ofstream out(g_folder / (name + ".bin"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.Data().data()),
            static_cast<std::streamsize>(file.Data().size()));
}

void WriteBuffers() {
  const auto classes = LoadableClasses();
  for (const CRuntimeClass* cls : classes) {
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* buffer = dynamic_cast<CImageBuffer*>(object.get());
    if (!buffer) continue;
    for (int sampleSize : {1, 2, 4}) {
      if (!buffer->Create(5, 3, sampleSize)) continue;
      buffertest::FillRgb(*buffer);
      const std::string name = std::string(cls->m_lpszClassName) + "_" + std::to_string(sampleSize);
      WriteSeed(name, *buffer);
      auto overlay = buffer->CreateChannelScan(CImageBuffer::kOverlaySlot);
      overlay->MoveTo(1, 1);
      overlay->Set(0x7F000000);
      buffer->Objects()[2] = std::make_unique<CImageObject>();
      buffer->Objects()[2]->Init(2, 0, 0, 3, 2);
      buffer->Objects()[2]->SetProperty(u"area", 6.0);
      buffer->SetPhysicalSize(12.5, 7.5);
      buffer->SetTagString(0x00100010, u"seed");
      buffer->SetTagInt(0x00280010, 3);
      buffer->SetTagDouble(0x00180050, 2.5);
      WriteSeed(name + "_decorated", *buffer);
    }
  }
}

void WriteParts() {
  CImageChannel channel;
  if (channel.Init(6, 4, 2, 2, 1, 2, 2, 0)) WriteSeed("channel_tiled", channel);
  CImageObject object;
  object.Init(7, 1, 2, 5, 6);
  object.SetProperty(u"perimeter", 16.0);
  WriteSeed("object", object);
  CImageBufferTag tag(0x00100020, CImageTagValue::FromString(u"id"));
  WriteSeed("tag", tag);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  g_folder = std::filesystem::path(argv[1]) / "archive_load_fuzz";
  std::filesystem::create_directories(g_folder);
  WriteBuffers();
  WriteParts();
  return 0;
}
