#include "DataFolderSandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker passes over what JUCE 7.0.5 itself leaks: its OpenGL context on Linux never
// frees the visual list it asks Xlib for.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:juce::OpenGLContext::CachedImage::CachedImage\n";
}
#endif

// Every test runs with its data folder in a fresh temporary folder, never the user's home,
// and on a JUCE message thread (the main thread).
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
