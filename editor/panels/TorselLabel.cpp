/*
 * A label that acts as a link only while onClick is set: the base Label's mouse handling always
 * runs first, then the cursor change or callback.
 */
#include "TorselLabel.h"

TorselLabel::TorselLabel (const juce::String& text)
    : juce::Label ({}, text)
{
}

void TorselLabel::mouseEnter (const juce::MouseEvent& e)
{
    juce::Label::mouseEnter (e);

    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TorselLabel::mouseDown (const juce::MouseEvent& e)
{
    juce::Label::mouseDown (e);

    if (onClick)
        onClick();
}
