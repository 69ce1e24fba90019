#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artwork
{
/** Every image is drawn at twice the size at which the editor shows it. */
inline constexpr float imageScale = 2.0f;

/** One finished picture and the file it is saved as. */
struct NamedImage
{
    juce::String fileName;
    juce::Image image;
};

using ImageList = std::vector<NamedImage>;

/** A transparent ARGB image of the given size in pixels. */
juce::Image makeImage (int pixelWidth, int pixelHeight);

/** Maps layout units to image pixels; added to a Graphics to draw in layout units. */
inline const juce::AffineTransform layoutToPixels = juce::AffineTransform::scale (imageScale);

/** The colours the pictures share, so that the window, the panels and the controls match. */
namespace palette
{
    inline const juce::Colour topBarTop { 0xff1f2023 };
    inline const juce::Colour topBarBottom { 0xff18191b };
    inline const juce::Colour topBarEdge { 0xff0a0a0b };
    inline const juce::Colour bodyTop { 0xff222326 };
    inline const juce::Colour bodyBottom { 0xff1b1c1e };
    inline const juce::Colour cardTop { 0xff313338 };
    inline const juce::Colour cardBottom { 0xff28292d };
    inline const juce::Colour cardFooter { 0xff222327 };
    inline const juce::Colour cardOutline { 0xff121314 };
    inline const juce::Colour groove { 0xff131416 };
    inline const juce::Colour iconDim { 0xff8b8f96 };
    inline const juce::Colour iconLit { 0xfff3f4f6 };
    inline const juce::Colour switchOn { 0xff35b9c4 };
    inline const juce::Colour lockAmber { 0xfff4b13e };
    inline const juce::Colour lockOpen { 0xffc9ccd2 };
} // namespace palette

/** The window body below the top bar, which also shows around every module panel.
    `topInWindow` is the area's top edge in window coordinates, so that a panel's margin
    continues the window's gradient exactly. */
void fillBody (juce::Graphics& g, juce::Rectangle<float> area, float topInWindow);

/** A module card: the rounded plate that carries a column of controls, with its footer
    for the on/off switch and the title, inset in `panelArea` (layout units). */
void drawCard (juce::Graphics& g, juce::Rectangle<float> panelArea);
} // namespace artwork
