#pragma once

#include <juce_core/juce_core.h>

// The product's identity: every name, code, version and address the plug-in shows or
// stores comes from here. The build reads the quoted values below, so keep one per line.
namespace ProductInfo
{
inline constexpr const char* productName = "Ostravel";
inline constexpr const char* productIdentifier = "Ostravel";
inline constexpr const char* makerName = "Ombrique";
inline constexpr const char* version = "1.3.0";
inline constexpr const char* pluginCode = "Osvl";
inline constexpr const char* manufacturerCode = "Ombq";
inline constexpr const char* vst3Category = "Fx";
inline constexpr const char* clapId = "com.Ombrique.Ostravel";
inline constexpr const char* clapFeature = "audio-effect";
inline constexpr const char* makerWebsite = "https://ombrique.example.com";
inline constexpr const char* discordUrl = "https://ombrique.example.com/go/discord";
inline constexpr const char* instagramUrl = "https://ombrique.example.com/go/instagram";
inline constexpr const char* blueskyUrl = "https://ombrique.example.com/go/bluesky";
inline constexpr const char* facebookUrl = "https://ombrique.example.com/go/facebook";
inline constexpr const char* youtubeUrl = "https://ombrique.example.com/go/youtube";
inline constexpr const char* makerEmail = "support@ombrique.example.com";
inline constexpr const char* manualUrl = "https://ombrique.example.com/manuals/ostravel";
inline constexpr const char* notificationEndpoint = "https://ombrique.example.com/news/";
inline constexpr const char* accountPageUrl = "https://ombrique.example.com/account";
inline constexpr const char* buildText = "linux-x64";

/** The tag of the state element that states, presets and the clipboard carry. */
inline juce::String stateTag()
{
    return juce::String (productIdentifier) + "_SETTINGS";
}
} // namespace ProductInfo
