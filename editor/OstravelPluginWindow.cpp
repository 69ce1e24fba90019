#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"

OstravelPluginWindow::OstravelPluginWindow (OstravelProcessor& processorToUse, OstravelEditor& editorToUse)
    : contourModule (processorToUse, *this),
      vibeModule (processorToUse, *this),
      slapbackModule (processorToUse, *this),
      ambienceModule (processorToUse, *this),
      ensembleModule (processorToUse, *this),
      stereoModule (processorToUse, *this),
      settings (ProductInfo::productName, ProductInfo::makerName),
      processor (processorToUse),
      editor (editorToUse)
{
    setSize (900, 445);
    setOpaque (true);
}

OstravelPluginWindow::~OstravelPluginWindow() = default;

void OstravelPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void OstravelPluginWindow::loadTopBarImages() {}

void OstravelPluginWindow::initTopBar() {}

std::array<Module*, 6> OstravelPluginWindow::getModules() noexcept
{
    return { &contourModule, &vibeModule, &slapbackModule, &ambienceModule, &ensembleModule, &stereoModule };
}
