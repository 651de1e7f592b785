#pragma once
// The server library's string table.

#include "platform/ModuleResources.h"

constexpr UINT IDS_PROJNAME = 100;
constexpr UINT IDS_NESSKA6_DESCRIPTION = 113;
constexpr UINT IDS_REPORT_DESCRIPTION = 123;

// Puts every string of the table into the module's resources.
void loadServerStrings(CModuleResources& resources);
