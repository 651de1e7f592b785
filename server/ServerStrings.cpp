/*
 * Fills a module's string resources with three fixed UTF-16 texts, each under its ID.
 */
#include "server/ServerStrings.h"

void loadServerStrings(CModuleResources& resources) {
  resources.SetString(IDS_PROJNAME, u"QrnSEServer");
  resources.SetString(IDS_NESSKA6_DESCRIPTION, u"Nesska 6 Fan Configuration Object");
  resources.SetString(IDS_REPORT_DESCRIPTION, u"Report Class");
}
