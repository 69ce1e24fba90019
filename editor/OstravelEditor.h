#pragma once

#include "engine/Preferences.h"
#include "framework/ui/QueuedXEventDispatcher.h"
#include "resources/WindowArt.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OstravelProcessor;
class OstravelPluginWindow;

/** A side of the editor at a scale, cut to whole pixels. */
constexpr int editorSideAtScale (int baseSide, double scale) noexcept
{
    return (int) (baseSide * scale);
}

/** The plug-in's editor: shows the 900 x 445 window through a uniform scale, so the host can
    resize it at a fixed aspect ratio, and writes the product settings a while after each
    opening and each resize. */
class OstravelEditor : public juce::AudioProcessorEditor,
                       public juce::Timer
{
public:
    explicit OstravelEditor (OstravelProcessor& processorToUse);
    ~OstravelEditor() override;

    /** The base size times the scale, each side cut to whole pixels. */
    void setSizeForScale (double scale);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    OstravelPluginWindow* getWindow() const noexcept { return window.get(); }

    /** The size at scale 1, the size the window's art is drawn for. */
    static constexpr int baseWidth = WindowArt::width;
    static constexpr int baseHeight = WindowArt::height;

    /** The sizes a user or host may give it: the base size at the limits of the scale. */
    static constexpr int minimumWidth = editorSideAtScale (baseWidth, Preferences::minimumWindowScale);
    static constexpr int minimumHeight = editorSideAtScale (baseHeight, Preferences::minimumWindowScale);
    static constexpr int maximumWidth = editorSideAtScale (baseWidth, Preferences::maximumWindowScale);
    static constexpr int maximumHeight = editorSideAtScale (baseHeight, Preferences::maximumWindowScale);
    static constexpr int settingsWriteDelayMs = 1500;
    static constexpr int cornerResetDelayMs = 100;
    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;

private:
    /** What the running countdown ends in: the settings write, or the size reset (which then
        writes the settings too). */
    enum class TimerJob { writeSettings, resetSize };

    void startCountdown (TimerJob job);

    std::unique_ptr<OstravelPluginWindow> window;
    OstravelProcessor& processor;
    torsel::QueuedXEventDispatcher queuedXEvents;
    TimerJob timerJob = TimerJob::writeSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstravelEditor)
};
