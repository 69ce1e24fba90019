#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The hosted plug-in reads and writes its data folder: keep it in a temporary one.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto sandbox = juce::File::createTempFile ("ostravel-host-test-home");
    sandbox.createDirectory();
    setenv ("HOME", sandbox.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", sandbox.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    sandbox.deleteRecursively();
    return result;
}
