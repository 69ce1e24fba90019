#pragma once

#include "BinaryData.h"
#include "editor/panels/ControlStyle.h"
#include "engine/OstravelProcessor.h"
#include "framework/ui/TorselButton.h"
#include "framework/ui/TorselKnob.h"
#include "framework/ui/TorselKnobDisplays.h"
#include "framework/ui/TorselLookAndFeel.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace widgettest
{
using testsupport::pumpMessages;
using testsupport::pumpUntil;

inline juce::Image loadImage (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

inline juce::Image knobFilmstrip()  { return loadImage (BinaryData::knob_blue_png, BinaryData::knob_blue_pngSize); }
inline juce::Image knob3Filmstrip() { return loadImage (BinaryData::knob_3_png, BinaryData::knob_3_pngSize); }
inline juce::Image switchOn()       { return loadImage (BinaryData::switch_on_png, BinaryData::switch_on_pngSize); }
inline juce::Image switchOff()      { return loadImage (BinaryData::switch_off_png, BinaryData::switch_off_pngSize); }

/** Writes the component's snapshot at the given scale as a PNG in the test folder, for a look. */
inline bool writeSnapshotPng (juce::Component& component, const juce::String& fileName, float scale = 1.0f)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A window on the (virtual) X display, with the product's look-and-feel, that widgets
    under test live in. */
class TestWindow : public juce::Component
{
public:
    TestWindow (juce::LookAndFeel& lookAndFeel, int width = 480, int height = 320)
    {
        setLookAndFeel (&lookAndFeel);
        setOpaque (true);
        setBounds (40, 40, width, height);
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2d31)); }
};

/** Mouse buttons and modifier keys that a test sets, handed to a widget as its real-time state. */
struct FakeModifiers
{
    juce::ModifierKeys now;

    torsel::ModifierSource source()
    {
        return [this] { return now; };
    }
};

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** A mouse event on the component at the given local position, as JUCE would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods,
                                    juce::Point<float> position = { 10.0f, 10.0f },
                                    juce::Point<float> downPosition = { 10.0f, 10.0f },
                                    int clicks = 1)
{
    static juce::int64 lastTime = 0;
    const auto time = juce::Time (lastTime = juce::jmax (lastTime + 1, juce::Time::currentTimeMillis()));

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, time, downPosition,
                             time, clicks, position != downPosition);
}

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    return details;
}

/** Counts every paint of the area it covers: laid over other components, it lies on top of
    everything and takes no clicks. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); setAlwaysOnTop (true); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** Lays the probe over the whole component, shows the component on the desktop and waits
    until its first paints are over; then the probe's count starts from 0. False when nothing
    was painted at all. */
inline bool showWithSettledProbe (juce::Component& component, PaintProbe& probe)
{
    component.addAndMakeVisible (probe);
    probe.setBounds (component.getLocalBounds());
    component.setTopLeftPosition (40, 40);
    component.addToDesktop (0);
    component.setVisible (true);

    if (! pumpUntil ([&probe] { return probe.paints > 0; }, 2000))
        return false;

    pumpMessages (300);
    probe.paints = 0;
    return true;
}

/** Records the action messages a widget broadcasts (delivered asynchronously). */
struct MessageLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** Records the parameter changes a processor reports to its host. */
struct HostLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

/** Records a button's clicks and a slider's gestures and values. */
struct ControlLog : juce::Button::Listener, juce::Slider::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { ++dragStarts; }
    void sliderDragEnded (juce::Slider*) override { ++dragEnds; }

    int clicks = 0;
    int dragStarts = 0;
    int dragEnds = 0;
    std::vector<double> values;
};

/** The style a module panel gives its knobs in popup mode 2; in the other modes only what
    places the knob and its displays (parent, half-size images). */
inline torsel::TorselKnob::Style styleForMode (torsel::TorselKnob::PopupMode mode, juce::Component& parent)
{
    if (mode == torsel::TorselKnob::PopupMode::fadingBubble)
        return ControlStyle::panelKnobStyle (parent);

    torsel::TorselKnob::Style style;
    style.popupMode = mode;
    style.popupParent = &parent;
    style.imageScale = 2;
    return style;
}

/** The displayed rows of a menu: id, text, whether it has a submenu, whether it has an icon;
    a separator shows as id 0 and text "-". */
struct MenuRow
{
    int id;
    juce::String text;
    bool hasSubMenu;
    bool hasIcon;

    bool operator== (const MenuRow& other) const
    {
        return id == other.id && text == other.text && hasSubMenu == other.hasSubMenu && hasIcon == other.hasIcon;
    }
};

inline std::ostream& operator<< (std::ostream& out, const MenuRow& row)
{
    return out << "{" << row.id << ", \"" << row.text << "\", " << row.hasSubMenu << ", " << row.hasIcon << "}";
}

inline std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            rows.push_back ({ 0, "-", false, false });
        else
            rows.push_back ({ item.itemID, item.text, item.subMenu != nullptr, item.image != nullptr });
    }

    return rows;
}

/** The popup menu windows JUCE opened inside a component. */
inline int countMenuWindows (juce::Component& parent)
{
    int count = 0;

    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            ++count;

    return count;
}

/** The processor and window every widget test builds its widgets in. */
class WidgetTest : public testing::Test
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (5);
    }

    OstravelProcessor processor;
    torsel::TorselLookAndFeel& lookAndFeel = *processor.getLookAndFeel();
    TestWindow window { lookAndFeel };
};
} // namespace widgettest
