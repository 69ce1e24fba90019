/*
 * Tests TorselButton in two set-ups inside a WidgetTest window. moduleSwitch is bound to the
 * contour-bypass parameter and has the lock feature; clickButton has no parameter and its own
 * ControlLog. Both read modifier keys from a FakeModifiers source, which press() sets for the
 * mouse-down and clears for the mouse-up. Action messages reach the MessageLog only after the
 * message loop runs, so deliveredMessages() pumps it before reading. The tests cover parameter
 * sync, image scaling, the lock menu and badge, left-handed swapping, the wheel, painting and key
 * handling.
 */
#include "support/WidgetTestSupport.h"

using namespace widgettest;
using torsel::TorselButton;

namespace
{
class ButtonTest : public WidgetTest
{
protected:
    // Both buttons are placed in the window before they are initialised, so initWithParameter puts
    // the lock badge into the window; without a parent it would go onto the button itself.
    ButtonTest()
    {
        for (auto* button : { &moduleSwitch, &clickButton })
        {
            window.addAndMakeVisible (*button);
            button->currentModifiers = modifiers.source();
            button->addActionListener (&messages);
        }

        moduleSwitch.initWithParameter (bypassParameter(), switchOff(), switchOn(), 43, 40);
        moduleSwitch.addListeners (&log, nullptr);
        moduleSwitch.setImageScale (2);

        clickButton.init (switchOff(), switchOn(), 120, 40, &clickLog);
        clickButton.setImageScale (2);
    }

    // The same parameter object on every call, so tests can compare it with
    // moduleSwitch.parameter.
    juce::AudioProcessorParameter* bypassParameter() { return processor.getFloatParameter (ParameterIndex::contourBypass); }

    // The fake modifiers are set only around mouseDown and cleared before mouseUp, so the release
    // looks like one with no button held.
    void press (TorselButton& button, juce::ModifierKeys mods)
    {
        modifiers.now = mods;
        button.mouseDown (mouseEvent (button, mods));
        modifiers.now = {};
        button.mouseUp (mouseEvent (button, {}));
    }

    // Pumps the loop first, because the action messages are delivered asynchronously.
    juce::StringArray deliveredMessages()
    {
        pumpMessages (20);
        return messages.messages;
    }

    FakeModifiers modifiers;
    MessageLog messages;
    ControlLog log, clickLog;
    TorselButton moduleSwitch, clickButton;
};
} // namespace

// A value of 0.5 reads as off and 0.51 as on. updateFromParameter changes the toggle state without
// counting a click. Without a parameter it leaves the click button off.
TEST_F (ButtonTest, BoundSwitchFollowsItsParameter)
{
    EXPECT_TRUE (moduleSwitch.lockEnabled);
    EXPECT_FALSE (moduleSwitch.locked);
    EXPECT_EQ (moduleSwitch.parameter, bypassParameter());
    EXPECT_EQ (moduleSwitch.getTitle(), "Contour Bypass");
    EXPECT_TRUE (moduleSwitch.getToggleState()); // modules start switched on

    bypassParameter()->setValueNotifyingHost (0.5f);
    moduleSwitch.updateFromParameter();
    EXPECT_FALSE (moduleSwitch.getToggleState());

    bypassParameter()->setValueNotifyingHost (0.51f);
    moduleSwitch.updateFromParameter();
    EXPECT_TRUE (moduleSwitch.getToggleState());
    EXPECT_EQ (log.clicks, 0);

    EXPECT_FALSE (clickButton.lockEnabled);
    EXPECT_EQ (clickButton.parameter, nullptr);
    clickButton.updateFromParameter();
    EXPECT_FALSE (clickButton.getToggleState());
}

// The size is the image size divided by the scale, rounded down: 65x33 at scale 2 gives 32x16, and
// 62x50 at 3 gives 20x16. Scales outside 1 to 3 are stored as 1, and the position stays at the
// init coordinates.
TEST_F (ButtonTest, ImageScaleSetsTheSizeAndTheBadgeSitsOverTheTopLeftCorner)
{
    struct Case { int imageWidth, imageHeight, scale, width, height; };
    const Case cases[] = {
        { 40, 40, 2, 20, 20 },
        { 65, 33, 2, 32, 16 },
        { 62, 50, 3, 20, 16 },
        { 62, 50, 1, 62, 50 },
        { 62, 50, 4, 62, 50 }, // unsupported scales fall back to 1
        { 62, 50, 0, 62, 50 },
    };

    for (const auto& c : cases)
    {
        const juce::Image image (juce::Image::ARGB, c.imageWidth, c.imageHeight, true);
        clickButton.setImages (image, image, false, 1.0f);
        clickButton.setImageScale (c.scale);
        EXPECT_EQ (clickButton.getBounds(), juce::Rectangle<int> (120, 40, c.width, c.height))
            << c.imageWidth << "x" << c.imageHeight << " / " << c.scale;
        EXPECT_EQ (clickButton.imageScale, c.scale >= 1 && c.scale <= 3 ? c.scale : 1);
    }

    // The 13x13 badge sits 2 pixels in from the switch's corner, at (45,42) in the window. It
    // stays hidden while unlocked and takes no clicks.
    EXPECT_EQ (moduleSwitch.getBounds(), juce::Rectangle<int> (43, 40, 32, 16));
    EXPECT_EQ (moduleSwitch.lockIcon.getParentComponent(), &window);
    EXPECT_EQ (moduleSwitch.lockIcon.getBounds(), juce::Rectangle<int> (45, 42, 13, 13));
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());
    bool clicksOnBadge = true, clicksOnChildren = true;
    moduleSwitch.lockIcon.getInterceptsMouseClicks (clicksOnBadge, clicksOnChildren);
    EXPECT_FALSE (clicksOnBadge || clicksOnChildren);
    EXPECT_EQ (moduleSwitch.lockIcon.getImage().getWidth(), 64);

    // Without a parent the button carries the badge itself.
    TorselButton loose;
    loose.initWithParameter (bypassParameter(), switchOff(), switchOn(), 5, 5);
    // Without a parent the badge is a child at (2,2) in the button's own coordinates.
    EXPECT_EQ (loose.lockIcon.getParentComponent(), &loose);
    EXPECT_EQ (loose.lockIcon.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
}

// A right click and a ctrl+left click each open exactly one menu and neither toggles nor counts a
// click. The menu is dismissed and the loop pumped so that the next round starts with no menu
// window. Once locked, the first row becomes "Unlock" with id 2.
TEST_F (ButtonTest, RightClickOrCtrlClickOpensTheLockMenuInsideTheParent)
{
    for (const auto mods : { rightButton, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                              | juce::ModifierKeys::ctrlModifier) })
    {
        const auto stateBefore = moduleSwitch.getToggleState();
        press (moduleSwitch, mods);

        EXPECT_EQ (countMenuWindows (window), 1);
        EXPECT_EQ (moduleSwitch.getToggleState(), stateBefore);
        EXPECT_EQ (log.clicks, 0);

        const std::vector<MenuRow> expected { { 1, "Lock", false, true },
                                              { 0, "-", false, false },
                                              { 3, "Lock All", false, false },
                                              { 4, "Unlock All", false, false } };
        EXPECT_EQ (rowsOf (moduleSwitch.menu), expected);

        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (5);
        EXPECT_EQ (countMenuWindows (window), 0);
    }

    moduleSwitch.locked = true;
    press (moduleSwitch, rightButton);
    EXPECT_EQ (rowsOf (moduleSwitch.menu).front(), (MenuRow { 2, "Unlock", false, true }));
}

// menuItemChosen is static and takes its target button: id 1 locks and id 2 unlocks, each showing
// or hiding the badge and posting LockParameterUpdate. Ids 3 and 4 post LockParameterAll and
// unLockParameterAll, whatever the button's lock state, without changing it. Id 0 and a null
// target post nothing.
TEST_F (ButtonTest, MenuResultsSetTheLockAndReportIt)
{
    TorselButton::menuItemChosen (1, &moduleSwitch);
    EXPECT_TRUE (moduleSwitch.locked);
    EXPECT_TRUE (moduleSwitch.lockIcon.isVisible());
    EXPECT_EQ (deliveredMessages(), juce::StringArray ("LockParameterUpdate"));

    messages.messages.clear();
    TorselButton::menuItemChosen (2, &moduleSwitch);
    EXPECT_FALSE (moduleSwitch.locked);
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());
    EXPECT_EQ (deliveredMessages(), juce::StringArray ("LockParameterUpdate"));

    // "Lock All" and "Unlock All" leave the sender to the window.
    for (const auto locked : { false, true })
    {
        messages.messages.clear();
        moduleSwitch.locked = locked;
        TorselButton::menuItemChosen (3, &moduleSwitch);
        TorselButton::menuItemChosen (4, &moduleSwitch);
        TorselButton::menuItemChosen (0, &moduleSwitch);
        TorselButton::menuItemChosen (1, nullptr);
        EXPECT_EQ (moduleSwitch.locked, locked);
        EXPECT_EQ (deliveredMessages(), juce::StringArray ("LockParameterAll", "unLockParameterAll"));
    }
}

// With lockEnabled false the menu results cannot change locked and the badge stays hidden, yet
// both still post LockParameterUpdate.
TEST_F (ButtonTest, ASwitchWithoutLockingStaysLocked)
{
    moduleSwitch.lockEnabled = false;
    moduleSwitch.locked = true;

    TorselButton::menuItemChosen (2, &moduleSwitch);
    EXPECT_TRUE (moduleSwitch.locked);
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());

    TorselButton::menuItemChosen (1, &moduleSwitch);
    EXPECT_TRUE (moduleSwitch.locked);
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());
    EXPECT_EQ (deliveredMessages(), juce::StringArray ("LockParameterUpdate", "LockParameterUpdate"));

    // No menu at all without the lock feature.
    press (moduleSwitch, rightButton);
    EXPECT_EQ (countMenuWindows (window), 0);
}

// The badge belongs to the window, so it has to follow the button's visibility; showLockIcon
// decides from locked.
TEST_F (ButtonTest, BadgeFollowsTheButtonsVisibility)
{
    moduleSwitch.locked = true;
    moduleSwitch.showLockIcon();
    EXPECT_TRUE (moduleSwitch.lockIcon.isVisible());

    moduleSwitch.setVisible (false);
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());
    moduleSwitch.setVisible (true);
    EXPECT_TRUE (moduleSwitch.lockIcon.isVisible());

    moduleSwitch.locked = false;
    moduleSwitch.showLockIcon();
    EXPECT_FALSE (moduleSwitch.lockIcon.isVisible());
}

// The switch toggles and notifies on mouse down; the mouse up and 150 pumped messages change
// nothing more.
TEST_F (ButtonTest, SwitchTogglesOnMouseDownAndNotifiesOnce)
{
    modifiers.now = leftButton;
    moduleSwitch.mouseDown (mouseEvent (moduleSwitch, leftButton));
    EXPECT_FALSE (moduleSwitch.getToggleState());
    EXPECT_EQ (log.clicks, 1);

    modifiers.now = {};
    moduleSwitch.mouseUp (mouseEvent (moduleSwitch, {}));
    pumpMessages (150);
    EXPECT_FALSE (moduleSwitch.getToggleState()); // no flash on a switch
    EXPECT_EQ (log.clicks, 1);
}

// The click button fires on mouse down and shows its down image through the toggle state. A later
// message clears the state within the 500 limit, and the click count stays at 1.
TEST_F (ButtonTest, ClickButtonFiresOnMouseDownAndFlashesItsDownImage)
{
    modifiers.now = leftButton;
    clickButton.mouseDown (mouseEvent (clickButton, leftButton));
    EXPECT_EQ (clickLog.clicks, 1);
    EXPECT_TRUE (clickButton.getToggleState());

    modifiers.now = {};
    clickButton.mouseUp (mouseEvent (clickButton, {}));
    EXPECT_TRUE (clickButton.getToggleState());
    EXPECT_TRUE (pumpUntil ([this] { return ! clickButton.getToggleState(); }, 500));
    EXPECT_EQ (clickLog.clicks, 1);

    // A right click does nothing at all: no menu, no click, no flash.
    press (clickButton, rightButton);
    EXPECT_FALSE (clickButton.getToggleState());
    pumpMessages (100);
    EXPECT_FALSE (clickButton.getToggleState());
    EXPECT_EQ (clickLog.clicks, 1);
    EXPECT_EQ (countMenuWindows (window), 0);
}

// With leftHanded set, the left button opens the switch's menu and the right button toggles it. On
// the click button only the right button fires.
TEST_F (ButtonTest, LeftHandedMouseSwapsTheButtons)
{
    moduleSwitch.leftHanded = true;
    clickButton.leftHanded = true;
    const auto stateBefore = moduleSwitch.getToggleState();

    press (moduleSwitch, leftButton);
    EXPECT_EQ (countMenuWindows (window), 1);
    EXPECT_EQ (moduleSwitch.getToggleState(), stateBefore);
    EXPECT_EQ (log.clicks, 0);
    juce::PopupMenu::dismissAllActiveMenus();

    press (moduleSwitch, rightButton);
    EXPECT_NE (moduleSwitch.getToggleState(), stateBefore);
    EXPECT_EQ (log.clicks, 1);

    // The middle button counts as a right button too.
    press (moduleSwitch, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ (log.clicks, 1);
    juce::PopupMenu::dismissAllActiveMenus();

    press (clickButton, leftButton);
    EXPECT_EQ (clickLog.clicks, 0);
    press (clickButton, rightButton);
    EXPECT_EQ (clickLog.clicks, 1);
}

// A delta of 0.01 is ignored while 0.02 acts. Down or right switches off, up or left switches on,
// and a step that leaves the state unchanged notifies nothing. The last step, 0.01 on both axes,
// is ignored.
TEST_F (ButtonTest, WheelSetsTheToggleStateOnEveryButton)
{
    struct Step { float deltaX, deltaY; bool expectedState; int expectedClicks; };
    const Step steps[] = {
        { 0.0f, 0.01f, true, 0 },   // too small: nothing
        { 0.0f, -0.02f, false, 1 }, // down switches off
        { 0.0f, -0.5f, false, 1 },  // already off: no notification
        { 0.0f, 0.02f, true, 2 },   // up switches on
        { 0.5f, 0.0f, false, 3 },   // right switches off
        { -0.5f, 0.0f, true, 4 },   // left switches on
        { 0.01f, -0.01f, true, 4 },
    };

    moduleSwitch.locked = true; // locking does not stop the wheel

    for (const auto& step : steps)
    {
        moduleSwitch.mouseWheelMove (mouseEvent (moduleSwitch, {}), wheel (step.deltaX, step.deltaY));
        EXPECT_EQ (moduleSwitch.getToggleState(), step.expectedState) << step.deltaX << ", " << step.deltaY;
        EXPECT_EQ (log.clicks, step.expectedClicks) << step.deltaX << ", " << step.deltaY;
    }

    // The click button takes the wheel too: an upward move turns it on and counts one click.
    clickButton.mouseWheelMove (mouseEvent (clickButton, {}), wheel (0.0f, 1.0f));
    EXPECT_TRUE (clickButton.getToggleState());
    EXPECT_EQ (clickLog.clicks, 1);
}

// Compares the switch's area of the window: the down and over states must look like normal, and
// only a change of toggle state may change the picture.
TEST_F (ButtonTest, PictureDependsOnTheToggleStateOnly)
{
    const auto snapshot = [this] { return window.createComponentSnapshot (moduleSwitch.getBounds()); };
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    moduleSwitch.setToggleState (false, juce::dontSendNotification);
    const auto off = snapshot();
    moduleSwitch.setState (juce::Button::buttonDown);
    EXPECT_TRUE (samePixels (snapshot(), off));
    moduleSwitch.setState (juce::Button::buttonOver);
    EXPECT_TRUE (samePixels (snapshot(), off));

    moduleSwitch.setState (juce::Button::buttonNormal);
    moduleSwitch.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (samePixels (snapshot(), off));
}

// Both keys return false, so they pass to other components and the click button does not fire.
TEST_F (ButtonTest, KeysPassThrough)
{
    EXPECT_FALSE (moduleSwitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (clickButton.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clickLog.clicks, 0);
}

// The button is deleted while its lock menu is open; afterwards no lock message is delivered and
// no menu window remains.
TEST_F (ButtonTest, AMenuThatOutlivesItsButtonDoesNothing)
{
    auto button = std::make_unique<TorselButton>();
    window.addAndMakeVisible (*button);
    button->initWithParameter (bypassParameter(), switchOff(), switchOn(), 200, 40);
    button->addActionListener (&messages);
    button->currentModifiers = modifiers.source();
    press (*button, rightButton);
    ASSERT_EQ (countMenuWindows (window), 1);

    button.reset();
    pumpMessages (50); // the menu notices its target is gone and closes
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (deliveredMessages().isEmpty());
    EXPECT_EQ (countMenuWindows (window), 0);
}
