#pragma once

#include "TorselKnob.h"

namespace torsel
{
/** Popup mode 1: a bubble whose arrow points at the knob. Deletes itself through its owner
    when its hide timer fires. */
class TorselKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          public juce::Timer
{
public:
    explicit PopupDisplayComponent (TorselKnob& knob);
    ~PopupDisplayComponent() override;

    /** Shows the owner's value text and points at the owner. */
    void refresh();

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

    TorselKnob& owner;
    juce::Font font;
    juce::String text;
    float opacity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

/** Popup mode 2: a rounded box under the knob that fades in while the knob is used and
    fades out when its hide timer fires. Hiding keeps it for the next use. */
class TorselKnob::TorselBubbleKnob : public juce::Component,
                                     public juce::Timer
{
public:
    explicit TorselBubbleKnob (TorselKnob& knob);
    ~TorselBubbleKnob() override;

    /** Shows the owner's value text under the owner, fading in when hidden. */
    void show();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::ComponentAnimator animator;
    TorselKnob& owner;
    juce::Font font;
    juce::String text;
    float opacity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselBubbleKnob)
};

/** The value-entry box: a small text field under the knob. Return sets the parameter
    (informing the host) and keeps the box open; Escape and losing the focus close it. */
class TorselKnob::TorselBubbleEditValueKnob : public juce::Component,
                                              public juce::Timer,
                                              public juce::TextEditor::Listener,
                                              private juce::FocusChangeListener
{
public:
    explicit TorselBubbleEditValueKnob (TorselKnob& knob);
    ~TorselBubbleEditValueKnob() override;

    /** Shows the parameter's current text, selected, with the keyboard focus. */
    void open();

    /** Fades the box out now. */
    void close();

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    TorselKnob& owner;
    juce::TextEditor editor;
    float opacity;
    juce::ComponentAnimator animator;

private:
    void takeKeyboardFocus();
    void globalFocusChanged (juce::Component* focused) override;

    // Set while the editor has the keyboard focus it took, until it is told it lost it.
    bool editorHoldsFocus = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselBubbleEditValueKnob)
};
} // namespace torsel
