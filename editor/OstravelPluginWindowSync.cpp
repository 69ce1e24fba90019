#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"

void OstravelPluginWindow::mouseDown (const juce::MouseEvent&) {}
void OstravelPluginWindow::timerCallback (int) {}
void OstravelPluginWindow::sliderValueChanged (juce::Slider*) {}
void OstravelPluginWindow::sliderDragStarted (juce::Slider*) {}
void OstravelPluginWindow::sliderDragEnded (juce::Slider*) {}
void OstravelPluginWindow::buttonClicked (juce::Button*) {}
void OstravelPluginWindow::changeListenerCallback (juce::ChangeBroadcaster*) {}
void OstravelPluginWindow::actionListenerCallback (const juce::String&) {}
void OstravelPluginWindow::updateParameterLockList() {}
