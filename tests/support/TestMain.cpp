#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test runs with its data folder in a fresh temporary folder, never the user's home,
// and on a JUCE message thread (the main thread).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto sandbox = juce::File::createTempFile ("ostravel-test-home");
    sandbox.createDirectory();
    setenv ("HOME", sandbox.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", sandbox.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    // Without an application object JUCE installs no X error handler, and a window on a
    // bare X server ends the process; a null application makes it install one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    sandbox.deleteRecursively();
    return result;
}
