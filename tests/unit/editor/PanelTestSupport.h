#pragma once

#include "EditorFixture.h"
#include "support/ProcessorStateHelpers.h"
#include "support/WidgetTestSupport.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace paneltest
{
using namespace widgettest;

/** A chain order: the module id at each of the six slots. */
using ModuleOrder = std::array<int, 6>;

inline constexpr ModuleOrder defaultOrder { 0, 1, 2, 3, 4, 5 };

/** Records a parameter's gestures and values as the host would see them, in order:
    "begin", "end" and the values. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { events.push_back (std::to_string (value)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    int count (const std::string& event) const { return (int) std::count (events.begin(), events.end(), event); }
    int numValues() const { return (int) events.size() - count ("begin") - count ("end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

/** The editor open from the start, with its panels at hand. */
class OpenEditorTest : public editortest::EditorFixture
{
protected:
    // The editor's first paint waits for the shared images; a panel's own snapshot does not
    // go through the window's paint.
    OpenEditorTest()
    {
        openEditor();
        processor().getSharedData()->waitForImages();
    }

    /** Runs every panel's slide to its end. */
    void finishSlides()
    {
        for (auto* panel : window().getModules())
            panel->finishAnimation();
    }

    Module& panel (int moduleId) { return *window().getModules()[(size_t) moduleId]; }

    /** The order the engine runs: it takes a handed-over order at the start of a block. */
    ModuleOrder engineOrder() { return testing_state::runningModuleOrder (processor()); }
};

/** A mouse press on a panel, moved and released as a user would: positions are given in
    window pixels relative to the press, and each event is delivered relative to where the
    panel is at that moment, to the window's panel chain, which hears the panels' mouse. */
class PanelDrag
{
public:
    explicit PanelDrag (Module& panelToDrag, juce::Point<float> pressInPanel = { 60.0f, 200.0f })
        : panel (panelToDrag),
          chain (dynamic_cast<OstravelPluginWindow&> (*panel.getParentComponent()).panelChain),
          pressInWindow (panel.getPosition().toFloat() + pressInPanel)
    {
        chain.mouseDown (eventAt (pressInWindow));
    }

    void moveBy (float dx)
    {
        chain.mouseDrag (eventAt (pressInWindow + juce::Point<float> (dx, 0.0f)));
        lastDx = dx;
    }

    void release()
    {
        chain.mouseUp (eventAt (pressInWindow + juce::Point<float> (lastDx, 0.0f), {}));
    }

private:
    juce::MouseEvent eventAt (juce::Point<float> inWindow, juce::ModifierKeys mods = leftButton) const
    {
        const auto origin = panel.getPosition().toFloat();
        return mouseEvent (panel, mods, inWindow - origin, pressInWindow - origin);
    }

    Module& panel;
    PanelChain& chain;
    juce::Point<float> pressInWindow;
    float lastDx = 0.0f;
};
} // namespace paneltest
