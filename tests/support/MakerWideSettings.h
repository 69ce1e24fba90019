#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** The maker-wide settings file as another of the maker's plug-ins leaves it, for the tests that
    switch a maker-wide option through the editor. */
namespace testing_maker_settings
{
/** Where the maker-wide file of the test's data folder lies. */
inline juce::File makerFile()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}) + "/Ombrique/Settings/Ombrique.oqs");
}

/** Keys and an element that are not ours, and the news address of a server that is not there. */
inline const juce::String othersSettings = "<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"http://127.0.0.1:1/\" Other-Key=\"kept\">\n"
                                           "  <OtherProduct Recent=\"a;b;c\"/>\n"
                                           "</OMBRIQUE_GLOBAL_SETTINGS>\n";

/** The same behind a document type, which the settings refuse. */
inline const juce::String refusedSettings = "<!DOCTYPE OMBRIQUE_GLOBAL_SETTINGS>\n" + othersSettings;

/** The file holds everything of othersSettings, and the mouse hand as given. */
inline void expectOthersSettingsWithLeftHandedMouse (const char* value)
{
    const auto xml = juce::parseXML (makerFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("OQ-LHMouse", "(missing)"), juce::String (value));
    EXPECT_EQ (xml->getStringAttribute ("OQ-pnEndpoint"), "http://127.0.0.1:1/");
    EXPECT_EQ (xml->getStringAttribute ("Other-Key"), "kept");
    ASSERT_NE (xml->getChildByName ("OtherProduct"), nullptr);
    EXPECT_EQ (xml->getChildByName ("OtherProduct")->getStringAttribute ("Recent"), "a;b;c");
}
} // namespace testing_maker_settings
