#pragma once

#include "framework/settings/PluginSettings.h"

/** The editor's preferences of one processor (window scale, image tint, mouse hand and GUI
    acceleration) and the one place that reads and writes them in the user's settings files.
    It also gives the period the editor polls the processor with, a constant that is never
    stored.

    The product settings file also holds the processing options. The processor keeps those,
    because the audio thread reads them; they only pass through load and save here.

    Message thread only: nothing on the audio thread reads a preference. */
class Preferences
{
public:
    /** The processing options the product settings file holds beside the preferences. */
    struct ProcessingOptions
    {
        bool allowModulesToMove = true;
        bool softClip = false;
        bool stereoCorrelation = false;
    };

    static constexpr double minimumWindowScale = 0.5;
    static constexpr double maximumWindowScale = 2.0;
    static constexpr float tintLimit = 0.5f;

    /** Reads and writes through the given store, which must outlive this object. */
    explicit Preferences (torsel::PluginSettings& settingsStore);

    /** Reads the maker-wide and then the product settings file: the preferences into this
        object, the processing options into the result. A stored number beyond its limits
        gives the nearest limit; one that is not a number counts as missing. */
    ProcessingOptions load();

    /** Writes the product settings (window scale, processing options, tint) in one pass over a
        fresh read of the file, which keeps the keys this instance does not own. False when the
        file was not written (the store refused it, or the write failed): the values then hold
        for this instance only. */
    bool save (const ProcessingOptions& options);

    /** The editor's scale, always within minimumWindowScale..maximumWindowScale. */
    double getWindowScale() const noexcept { return windowScale; }
    void setWindowScale (double newScale) noexcept;

    /** The GUI images' tint, each within -tintLimit..tintLimit. */
    float getBrightness() const noexcept { return brightness; }
    float getContrast() const noexcept { return contrast; }
    void setBrightness (float newBrightness) noexcept;
    void setContrast (float newContrast) noexcept;

    /** Whether the widgets swap the mouse buttons that open their menus. */
    bool isLeftHandedMouse() const noexcept { return leftHandedMouse; }

    /** Flips the mouse hand and writes it to the maker-wide file at once; false when the file
        was not written, and the new hand then holds for this instance only. */
    bool toggleLeftHandedMouse();

    /** Whether the editor paints through OpenGL. */
    bool isGuiAccelerated() const noexcept { return accelerateGui; }

    /** Takes the GUI acceleration switch afresh from the maker-wide file, which another of the
        maker's plug-ins may have changed, and returns it. */
    bool readGuiAcceleration();

    /** Flips the GUI acceleration and writes it to the maker-wide file at once; false when the
        file was not written, as toggleLeftHandedMouse. */
    bool toggleGuiAcceleration();

    /** The maker-wide switch of the notification feed, read afresh (on without a key). */
    bool readNewsSwitch();

    /** Writes the maker-wide switch of the notification feed at once; false when the file was
        not written, as toggleLeftHandedMouse. */
    bool writeNewsSwitch (bool on);

    /** The period, in milliseconds, of the editor's synchronisation timer. */
    int getGuiTimerInterval() const noexcept { return guiTimerInterval; }

private:
    /** Sets one maker-wide switch over a fresh read of the file and saves the file. */
    bool writeMakerWideSwitch (const char* key, bool on);

    torsel::PluginSettings& settings;
    double windowScale = 1.0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    bool leftHandedMouse = false;
    bool accelerateGui = false;
    const int guiTimerInterval = 55;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences)
};
