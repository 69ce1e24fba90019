#include "../support/DataFolderSandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The hosted plug-in reads and writes its data folder: keep it in a temporary one.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const testing_data::ScopedOfflineDataFolder sandbox;

    // Without an application object JUCE installs no X error handler, and a window on a
    // bare X server ends the process; a null application makes it install one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
