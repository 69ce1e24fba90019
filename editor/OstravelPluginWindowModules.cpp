#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"

void OstravelPluginWindow::initModulesAndMaster() {}

void OstravelPluginWindow::layoutModules (bool, int) {}
