#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"

void OstravelPluginWindow::initMorePopupMenu() {}

void OstravelPluginWindow::updateGraphics() {}
