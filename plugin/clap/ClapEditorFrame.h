#pragma once

#include "EditorSizeRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace ostravel::clap
{
/** The component a CLAP host embeds in its window: it holds the processor's editor, shown at
    the host's scale, and keeps its own size (that of its X window) equal to the editor's.
    Sizes in and out are the host's pixels, the physical ones on X11. */
class ClapEditorFrame : public juce::Component
{
public:
    /** askHostToResize is asked when the editor changes its own size, with the new size;
        when it refuses, the editor goes back to the frame's size. */
    ClapEditorFrame (juce::AudioProcessor& processor, std::function<bool (int width, int height)> askHostToResize);
    ~ClapEditorFrame() override;

    /** False when the processor gave no editor. */
    bool hasEditor() const noexcept { return editor != nullptr; }

    /** The host's scale; 0 leaves the scale to JUCE's own idea of the display. */
    void setHostScale (double scale);

    juce::Point<int> getHostSize() const;
    void setHostSize (int width, int height);
    bool isResizable() const;
    EditorSizeRules getHostSizeRules() const;

    /** Shows the frame as a child of the host's X window. */
    void embedInto (unsigned long parentWindow);

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    double displayScale() const;
    double hostPixelsPerEditorUnit() const;
    juce::Point<int> editorSizeInFrame() const;
    void fitFrameToEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<bool (int, int)> askHostToResize;
    double hostScale = 0.0;
    bool resizingEditor = false, resizingFrame = false;

    JUCE_DECLARE_NON_COPYABLE (ClapEditorFrame)
};
} // namespace ostravel::clap
