/*
 * An image button that works in one of two modes: init makes a click button that fires on mouse
 * down and shows its down image briefly after release, while initWithParameter makes a toggle that
 * mirrors a parameter and can be locked. Locking goes through a popup menu opened by a right-click
 * or ctrl-click; the chosen item updates the lock state and badge here and broadcasts a
 * ControlActionMessage for action listeners. layout sizes the button as the image size divided by
 * imageScale and reattaches the lock badge after each resize. The menu follows the button's
 * look-and-feel and is detached from it in the destructor.
 */
#include "TorselButton.h"

namespace torsel
{
TorselButton::TorselButton()
    : juce::ImageButton (juce::String()),
      lockImage (loadLockBadgeImage())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // buildMenu and lookAndFeelChanged point the menu at the button's look-and-feel again later,
    // so it follows any change.
    menu.setLookAndFeel (&getLookAndFeel());
}

TorselButton::~TorselButton()
{
    // Clears the menu's pointer to the look-and-feel as the button goes away.
    menu.setLookAndFeel (nullptr);
}

void TorselButton::init (const juce::Image& normal, const juce::Image& down, int x, int y,
                         juce::Button::Listener* listener)
{
    setBounds (x, y, 50, 50);
    setImages (normal, down, false, 1.0f);

    if (listener != nullptr)
        addListener (listener);

    // Fires on mouse down rather than on release.
    setTriggeredOnMouseDown (true);
}

void TorselButton::initWithParameter (juce::AudioProcessorParameter* parameterToUse,
                                      const juce::Image& normal, const juce::Image& down, int x, int y)
{
    setBounds (x, y, 50, 50);
    setImages (normal, down, false, 1.0f);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = parameterToUse;

    if (parameter != nullptr)
    {
        // Locking is only possible with a bound parameter; its normalised value above 0.5 counts
        // as on.
        lockEnabled = true;
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }

    layout();
    // The look-and-feel may have changed since construction, so the menu is pointed at it again.
    menu.setLookAndFeel (&getLookAndFeel());
}

void TorselButton::setImages (const juce::Image& normal, const juce::Image& down, bool resize, float opacity)
{
    const auto none = juce::Colours::transparentBlack;
    // Only the normal and down pictures are given: the over image is left empty and every overlay
    // colour is transparent.
    juce::ImageButton::setImages (true, true, true,
                                  normal, opacity, none,
                                  juce::Image(), opacity, none,
                                  down, opacity, none,
                                  0.0f);
    imageOpacity = opacity;
    // Kept so layout can derive the button size from the image size and imageScale.
    imageWidth = normal.getWidth();
    imageHeight = normal.getHeight();

    if (resize)
        layout();
}

void TorselButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorselButton::updateFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void TorselButton::setImageScale (int scale)
{
    imageScale = scale;
    layout();
}

void TorselButton::layout()
{
    // A scale outside 1 to 3 falls back to 1; a 100x60 image at scale 2 gives a 50x30 button.
    if (imageScale < 1 || imageScale > 3)
        imageScale = 1;

    setSize (imageWidth / imageScale, imageHeight / imageScale);
    // The badge is reattached after every resize so it follows the new bounds.
    attachLockBadge (lockIcon, *this, lockImage);
    applyBadgeRule (lockIcon, *this, locked);
}

void TorselButton::showLockIcon()
{
    lockIcon.setVisible (true);
    lockIcon.toFront (false);
    applyBadgeRule (lockIcon, *this, locked);
}

void TorselButton::lock()
{
    // The flag is set even when locking is disabled, but only an enabled button shows the badge.
    locked = true;

    if (lockEnabled)
        showLockIcon();
}

void TorselButton::unlock()
{
    if (! lockEnabled)
    {
        locked = true;
        return;
    }

    locked = false;
    lockIcon.setVisible (false);
    lockIcon.toFront (false);
    applyBadgeRule (lockIcon, *this, locked);
}

void TorselButton::takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed)
{
    if (parameter == nullptr)
        return;

    const auto name = parameter->getName (50);

    // A name in either list locks the button; unlike the knob, this button has no separate random
    // lock.
    if (parameterLocks.contains (name) || randomLocks.contains (name))
        lock();
    else if (unlockUnnamed)
        unlock();
}

//==============================================================================
void TorselButton::buildMenu()
{
    menu.clear();
    // JUCE does not tell a control when it joins a parent with another look-and-feel.
    menu.setLookAndFeel (&getLookAndFeel());
    addLockItems (menu, locked, findColour (juce::Label::textColourId));
}

void TorselButton::menuItemChosen (int result, TorselButton* button)
{
    if (button == nullptr)
        return;

    switch (result)
    {
        case lockItem:
            button->lock();
            // Lock and Unlock change this button before telling listeners, while the All items
            // change nothing here and only send their message.
            button->sendActionMessage (ControlActionMessage::lockParameterUpdate);
            break;

        case unlockItem:
            button->unlock();
            button->sendActionMessage (ControlActionMessage::lockParameterUpdate);
            break;

        case lockAllItem:
            button->sendActionMessage (ControlActionMessage::lockParameterAll);
            break;

        case unlockAllItem:
            button->sendActionMessage (ControlActionMessage::unlockParameterAll);
            break;

        default:
            break;
    }
}

//==============================================================================
void TorselButton::mouseDown (const juce::MouseEvent& e)
{
    // Buttons are swapped for left-handed use before the right button is read, and ctrl-click
    // opens the menu too.
    const auto mods = swapButtonsForLeftHand (currentModifiers(), leftHanded);

    if (mods.isRightButtonDown() || mods.isCtrlDown())
    {
        if (lockEnabled)
        {
            buildMenu();
            menu.showMenuAsync (controlMenuOptions (*this, e),
                                juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
        }

        // A menu press never reaches ImageButton, so it neither clicks nor toggles, even when no
        // menu is shown.
        return;
    }

    // A click button shows its down image while pressed; the timer started in mouseUp clears it
    // again.
    if (! getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);

    juce::ImageButton::mouseDown (e);
}

void TorselButton::mouseUp (const juce::MouseEvent& e)
{
    const auto mods = currentModifiers();

    if (! mods.isRightButtonDown() && ! mods.isCtrlDown() && ! getClickingTogglesState())
        startTimer (80);

    juce::ImageButton::mouseUp (e);
}

void TorselButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    // Stopping here makes the timer fire only once per release.
    stopTimer();
}

void TorselButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Scrolling up or left turns the toggle on and scrolling down or right turns it off, sending a
    // notification; deltas within 0.01 of zero, such as deltaY 0.005, change nothing.
    if (wheel.deltaY > 0.01f || wheel.deltaX < -0.01f)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -0.01f || wheel.deltaX > 0.01f)
        setToggleState (false, juce::sendNotification);
}

bool TorselButton::keyPressed (const juce::KeyPress&)
{
    // Returning false hands every key press on to the parent components.
    return false;
}

void TorselButton::visibilityChanged()
{
    applyBadgeRule (lockIcon, *this, locked);
}

void TorselButton::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void TorselButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The picture follows the toggle state only: pressing alone changes nothing.
    auto image = getToggleState() ? getDownImage() : getNormalImage();

    if (! image.isValid())
        return;

    // The image is scaled to fit inside the bounds, keeping its proportions, and then centred, so
    // a 100x100 image on a 50x50 button draws at 50x50.
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat())
                          .toNearestInt();

    getLookAndFeel().drawImageButton (g, &image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Colours::transparentBlack, imageOpacity, *this);
}
} // namespace torsel
