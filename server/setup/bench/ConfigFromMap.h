#pragma once
// The setup tree of a map file, as the benchmarks build it: the map reader's
// load, then the tree from its form model. Null when either fails.

#include "platform/ComPtr.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "testing/TempFile.h"

inline CComPtr<ICmos> configFromMap(const fixture::TempFile& file) {
  CVeltoMapReader reader;
  CComPtr<ICmos> config;
  if (FAILED(reader.Load(file.wide().c_str(), u"eng")) || FAILED(CConfig::CreateInstance(&config)) ||
      FAILED(static_cast<CConfig*>(config.p)->BuildFromMap(&reader)))
    return {};
  return config;
}
