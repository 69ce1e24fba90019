/*
 * Hosts the plug-in window at its base size and scales it with a transform, so the editor can take
 * any size at a fixed aspect ratio. Each resize stores the scale in the preferences and starts a
 * delayed settings write. A double-click on the resize corner schedules a reset to scale 1.
 */
#include "OstravelEditor.h"

#include "OstravelPluginWindow.h"
#include "engine/OstravelProcessor.h"

OstravelEditor::OstravelEditor (OstravelProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse)
{
    setLookAndFeel (processor.getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);

    // This setSize calls resized before the window exists, and the guard in resized skips that
    // call.
    setSizeForScale (processor.getPreferences().getWindowScale());
    setOpaque (true);

    window = std::make_unique<OstravelPluginWindow> (processor, *this);
    addAndMakeVisible (*window);

    // Also starts the settings countdown, so every opening writes the settings once.
    resized();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);

    window->addMouseListener (this, true);
}

OstravelEditor::~OstravelEditor()
{
    setLookAndFeel (nullptr);
    stopTimer(); // a pending write is dropped
    // Destroyed here, before the members declared after it, which default destruction would remove
    // first.
    window.reset();
}

void OstravelEditor::resized()
{
    if (window == nullptr)
        return;

    // The preferences keep the scale within its limits, whatever size the host gives.
    auto& preferences = processor.getPreferences();
    preferences.setWindowScale (getWidth() / (double) baseWidth);
    const auto scale = preferences.getWindowScale();
    window->setTransform (juce::AffineTransform::scale ((float) scale));
    window->setTopLeftPosition (0, 0);

    // A running countdown is left alone: the write comes 1.5 s after the first change.
    if (! isTimerRunning())
        startCountdown (TimerJob::writeSettings);
}

void OstravelEditor::setSizeForScale (double scale)
{
    // For example, a 900 px base at scale 1.5 gives 1350, and a 445 px base gives 667 after the
    // cut.
    setSize (editorSideAtScale (baseWidth, scale), editorSideAtScale (baseHeight, scale));
}

void OstravelEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == resizableCorner.get() && event.getNumberOfClicks() > 1)
        startCountdown (TimerJob::resetSize);
}

void OstravelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void OstravelEditor::startCountdown (TimerJob job)
{
    timerJob = job;
    startTimer (job == TimerJob::resetSize ? cornerResetDelayMs : settingsWriteDelayMs);
}

void OstravelEditor::timerCallback()
{
    if (timerJob == TimerJob::resetSize)
    {
        processor.getPreferences().setWindowScale (1.0);
        // This setSize runs resized, which finds the timer still running and starts no new
        // countdown; the write below then saves scale 1.
        setSize (baseWidth, baseHeight);
        repaint();
        window->repaint();
    }

    processor.saveSettings();
    stopTimer();
}
