#include "OstravelEditor.h"
#include "engine/OstravelProcessor.h"

// The editor is created here, so that the engine never includes the editor.
juce::AudioProcessorEditor* OstravelProcessor::createEditor()
{
    return new OstravelEditor (*this);
}
