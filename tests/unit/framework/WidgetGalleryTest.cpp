/*
 * Renders the widgets in their various states over the editor's background into a PNG for visual
 * inspection. The Gallery fixture owns a processor, a window drawn with that processor's
 * look-and-feel, a fake modifier-key source shared by every widget, and owned arrays of knobs and
 * switches. addKnob and addSwitch place each widget in the window and bind it to a parameter, and
 * turn simulates a left-button drag. The test puts widgets into bubble, label, entry, locked, menu
 * and tooltip states, checks they are visible, then snapshots the window.
 */
#include "support/WidgetTestSupport.h"

using namespace widgettest;
using torsel::TorselButton;
using torsel::TorselKnob;
using Mode = TorselKnob::PopupMode;

namespace
{
/** The editor's background with two module panels, at the editor's 900 x 445 size. */
class GalleryWindow : public TestWindow
{
public:
    explicit GalleryWindow (juce::LookAndFeel& lookAndFeel) : TestWindow (lookAndFeel, 900, 445) {}

    // Stretches the background over the whole window, then draws a panel image at each x in
    // panelXs, 120 x 398 at y 45.
    void paint (juce::Graphics& g) override
    {
        g.drawImage (background, getLocalBounds().toFloat());

        for (const auto x : panelXs)
            g.drawImage (panel, juce::Rectangle<float> ((float) x, 45.0f, 120.0f, 398.0f));
    }

    static constexpr int panelXs[] = { 10, 140, 270 };

private:
    juce::Image background = loadImage (BinaryData::background_png, BinaryData::background_pngSize);
    juce::Image panel = loadImage (BinaryData::plain_strip_png, BinaryData::plain_strip_pngSize);
};

class Gallery : public testing::Test
{
protected:
    // The knob is added to the window before init, and its modifier source is the shared fake, so
    // the test decides which keys count as held.
    TorselKnob& addKnob (Mode mode, int parameterIndex, int x, int y)
    {
        auto& knob = *knobs.add (std::make_unique<TorselKnob> ("knob"));
        window.addAndMakeVisible (knob);
        knob.currentModifiers = modifiers.source();
        knob.init (processor.getFloatParameter (parameterIndex), knobFilmstrip(), 129, x, y,
                   juce::Slider::RotaryHorizontalVerticalDrag, styleForMode (mode, window));
        knob.placeLockIcon();
        return knob;
    }

    TorselButton& addSwitch (int parameterIndex, int x, int y)
    {
        auto& button = *buttons.add (std::make_unique<TorselButton>());
        window.addAndMakeVisible (button);
        button.currentModifiers = modifiers.source();
        button.initWithParameter (processor.getFloatParameter (parameterIndex), switchOff(), switchOn(), x, y);
        button.setImageScale (2);
        return button;
    }

    // Presses the left button at the default point, then drags to y = 10 - pixels; for example 30
    // drags to (10, -20), an upward turn.
    void turn (TorselKnob& knob, float pixels)
    {
        modifiers.now = leftButton;
        knob.mouseDown (mouseEvent (knob, leftButton));
        knob.mouseDrag (mouseEvent (knob, leftButton, { 10.0f, 10.0f - pixels }));
    }

    OstravelProcessor processor;
    // Declared after processor so that the look-and-feel exists when the window is built, since
    // members are constructed in declaration order.
    GalleryWindow window { *processor.getLookAndFeel() };
    FakeModifiers modifiers;
    juce::OwnedArray<TorselKnob> knobs;
    juce::OwnedArray<TorselButton> buttons;
};
} // namespace

// Renders the widgets in their states to widget-gallery.png in the test folder for a look.
TEST_F (Gallery, RendersEveryWidgetStateToAPng)
{
    auto& fading = addKnob (Mode::fadingBubble, ParameterIndex::contourHigh, 38, 69);
    auto& locked = addKnob (Mode::fadingBubble, ParameterIndex::contourLow, 38, 174);
    auto& entry = addKnob (Mode::fadingBubble, ParameterIndex::vibeDepth, 38, 279);
    auto& labelled = addKnob (Mode::label, ParameterIndex::vibeRate, 168, 69);
    auto& arrowBubble = addKnob (Mode::arrowBubble, ParameterIndex::ambienceDamping, 168, 194);
    auto& silent = addKnob (Mode::none, ParameterIndex::vibeSpread, 298, 69);
    auto& unlocked = addKnob (Mode::fadingBubble, ParameterIndex::slapbackLevel, 298, 174);
    auto& lockedSwitch = addSwitch (ParameterIndex::contourBypass, 53, 385);
    auto& menuSwitch = addSwitch (ParameterIndex::slapbackBypass, 313, 385);
    addSwitch (ParameterIndex::vibeBypass, 183, 385);

    // These two knobs are only rendered in their resting state.
    juce::ignoreUnused (silent, unlocked);
    processor.getFloatParameter (ParameterIndex::vibeBypass)->setValueNotifyingHost (0.0f);
    // The last switch added is bound to the parameter just set to 0, so this makes it show the new
    // value without waiting for an update.
    buttons.getLast()->updateFromParameter();

    locked.lock();
    lockedSwitch.locked = true;
    lockedSwitch.showLockIcon();

    turn (fading, 30.0f);
    turn (labelled, 40.0f);
    turn (arrowBubble, 20.0f);
    // Shift held with the left button opens the value entry box, which is checked before the
    // snapshot.
    modifiers.now = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    entry.mouseDown (mouseEvent (entry, modifiers.now));
    // Lets the fade-in animations run before anything is captured.
    pumpMessages (400); // fades in

    modifiers.now = rightButton;
    // A right click on a switch opens exactly one menu window.
    menuSwitch.mouseDown (mouseEvent (menuSwitch, rightButton, { 20.0f, 8.0f }));
    ASSERT_EQ (countMenuWindows (window), 1);

    // A knob in a narrow module panel: its menu opens in the window around the panel.
    juce::Component panel;
    panel.setBounds (530, 45, 120, 398);
    window.addAndMakeVisible (panel);
    auto& panelKnob = *knobs.add (std::make_unique<TorselKnob> ("knob"));
    panel.addAndMakeVisible (panelKnob);
    panelKnob.currentModifiers = modifiers.source();
    panelKnob.init (processor.getFloatParameter (ParameterIndex::ensembleAmount), knobFilmstrip(), 129, 28, 24,
                    juce::Slider::RotaryHorizontalVerticalDrag, ControlStyle::panelKnobStyle (panel));
    panelKnob.placeLockIcon();
    // The panel knob's menu must open in the window around the narrow panel, not in the panel
    // itself, which raises the window's menu count to 2.
    panelKnob.mouseDown (mouseEvent (panelKnob, rightButton, { 40.0f, 40.0f }));
    ASSERT_EQ (countMenuWindows (panel), 0);
    ASSERT_EQ (countMenuWindows (window), 2);

    // A very long delay keeps the tooltip from appearing by itself; displayTip shows it at once at
    // a known spot.
    juce::TooltipWindow tooltip (&window, 100000);
    tooltip.displayTip (window.localPointToGlobal (juce::Point<int> (640, 330)), "Randomize all unlocked controls");

    ASSERT_TRUE (fading.valueBubble != nullptr && fading.valueBubble->isVisible());
    ASSERT_TRUE (arrowBubble.popupDisplay != nullptr && arrowBubble.popupDisplay->isVisible());
    ASSERT_TRUE (entry.valueEntryBox != nullptr && entry.valueEntryBox->isVisible());
    ASSERT_TRUE (tooltip.isVisible());

    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("widget-gallery.png");
    // Deletes any old file first, because FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    std::cout << "gallery: " << file.getFullPathName() << std::endl;

    // Closes the menus and the tooltip before the window and widgets they point at are destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    tooltip.hideTip();
}
