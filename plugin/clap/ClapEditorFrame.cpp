/*
 * Wraps the processor's editor in a component that the host embeds, and converts between the
 * host's pixels and JUCE's logical units. displayScale gives JUCE's own physical-per-logical
 * factor, and the editor's scale factor carries only the part of the host's scale beyond that. Two
 * guard flags stop a loop between resized, which pushes the frame's size into the editor, and
 * childBoundsChanged, which pushes the editor's own size out to the host or back to the frame. The
 * destructor removes the window before the processor is told its editor is going.
 */
#include "ClapEditorFrame.h"

namespace ostravel::clap
{
// createEditorIfNeeded can return null; the frame then stays empty and hasEditor reports false.
ClapEditorFrame::ClapEditorFrame (juce::AudioProcessor& processor, std::function<bool (int, int)> askHost)
    : editor (processor.createEditorIfNeeded()),
      askHostToResize (std::move (askHost))
{
    setOpaque (true);

    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    fitFrameToEditor();
}

ClapEditorFrame::~ClapEditorFrame()
{
    if (editor == nullptr)
        return;

    // An open menu belongs to the editor's windows; it must not outlive them.
    juce::PopupMenu::dismissAllActiveMenus();
    removeFromDesktop();
    // The processor is told before the editor is deleted, so it stops referring to its active
    // editor.
    editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
}

double ClapEditorFrame::displayScale() const
{
    // Once the window has a peer, its factor is the one for the screen it is on. Before embedding,
    // the primary display's scale is used, divided by JUCE's global factor so that factor isn't
    // counted twice.
    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale / (double) juce::Desktop::getInstance().getGlobalScaleFactor();

    return 1.0;
}

double ClapEditorFrame::hostPixelsPerEditorUnit() const
{
    return hostScale > 0.0 ? hostScale : displayScale();
}

void ClapEditorFrame::setHostScale (double scale)
{
    hostScale = scale;

    if (editor == nullptr)
        return;

    // JUCE already draws the frame at the display's scale; the editor adds the rest.
    {
        const juce::ScopedValueSetter<bool> setter (resizingEditor, true);
        // For example, a host scale of 2 on a display JUCE already draws at 2 gives the editor a
        // factor of 1; a host scale of 1.5 on a display at 1 gives 1.5. The guard keeps
        // childBoundsChanged from sending the change to the host.
        editor->setScaleFactor ((float) (hostPixelsPerEditorUnit() / displayScale()));
    }

    fitFrameToEditor();
}

juce::Point<int> ClapEditorFrame::getHostSize() const
{
    const auto scale = displayScale();
    // A frame of 400 by 300 units on a display at 1.5 reports 600 by 450 host pixels.
    return { juce::roundToInt (getWidth() * scale), juce::roundToInt (getHeight() * scale) };
}

void ClapEditorFrame::setHostSize (int width, int height)
{
    const auto scale = displayScale();
    // jmax keeps at least one unit when a tiny host size would round to zero.
    setSize (juce::jmax (1, juce::roundToInt (width / scale)), juce::jmax (1, juce::roundToInt (height / scale)));
}

bool ClapEditorFrame::isResizable() const
{
    return editor != nullptr && editor->isResizable();
}

EditorSizeRules ClapEditorFrame::getHostSizeRules() const
{
    return editor != nullptr ? EditorSizeRules::of (*editor).scaledBy (hostPixelsPerEditorUnit()) : EditorSizeRules {};
}

void ClapEditorFrame::embedInto (unsigned long parentWindow)
{
    // The X window id is passed through as JUCE's native parent handle.
    addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parentWindow)));
    setVisible (true);

    // The display's scale is known once the window exists.
    setHostScale (hostScale);
}

void ClapEditorFrame::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ClapEditorFrame::resized()
{
    if (editor == nullptr || resizingFrame)
        return;

    // The host's size: the editor takes it in its own units.
    const juce::ScopedValueSetter<bool> setter (resizingEditor, true);
    // getLocalArea maps the frame's bounds into the editor's scaled space: a frame 600 wide
    // holding an editor with factor 1.5 gives the editor 400 units.
    editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
}

void ClapEditorFrame::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get() || resizingEditor)
        return;

    // The editor resized itself (its corner, its size menu): the host's window follows, or
    // the editor goes back.
    const auto wanted = editorSizeInFrame();
    const auto scale = displayScale();

    // With no callback the frame just follows the editor. A refusal calls resized, which puts the
    // editor back to the frame's size.
    if (askHostToResize == nullptr || askHostToResize (juce::roundToInt (wanted.x * scale), juce::roundToInt (wanted.y * scale)))
        fitFrameToEditor();
    else
        resized();
}

juce::Point<int> ClapEditorFrame::editorSizeInFrame() const
{
    // Mapping through getLocalArea includes the editor's scale transform, so the size comes out in
    // frame units.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds().toFloat());
    return { juce::jmax (1, juce::roundToInt (area.getWidth())), juce::jmax (1, juce::roundToInt (area.getHeight())) };
}

void ClapEditorFrame::fitFrameToEditor()
{
    if (editor == nullptr)
        return;

    const auto size = editorSizeInFrame();
    // resizingFrame makes resized skip the editor, which already has this size.
    const juce::ScopedValueSetter<bool> setter (resizingFrame, true);
    setSize (size.x, size.y);
}
} // namespace ostravel::clap
