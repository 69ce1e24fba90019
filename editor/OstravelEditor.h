#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OstravelProcessor;
class OstravelPluginWindow;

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

    static constexpr int baseWidth = 900;
    static constexpr int baseHeight = 445;
    static constexpr int minimumWidth = 450;
    static constexpr int minimumHeight = 222;
    static constexpr int maximumWidth = 1800;
    static constexpr int maximumHeight = 890;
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
    TimerJob timerJob = TimerJob::writeSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstravelEditor)
};
