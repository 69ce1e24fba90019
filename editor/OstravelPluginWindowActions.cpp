#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"

// Placeholder until the top-bar actions are built: every action does nothing.
void OstravelPluginWindow::showLinksMenu() {}
void OstravelPluginWindow::selectPreviousPreset() {}
void OstravelPluginWindow::selectNextPreset() {}
void OstravelPluginWindow::savePresetWithDialog() {}
void OstravelPluginWindow::deleteCurrentPreset() {}
void OstravelPluginWindow::randomize() {}
void OstravelPluginWindow::showNotifications() {}
void OstravelPluginWindow::showOptionsMenu() {}
void OstravelPluginWindow::openMakerPage (MakerPage) {}
