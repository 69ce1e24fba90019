/*
 * Tests the open plug-in window through the shared editor fixture, which opens a fresh editor for
 * each test: where the top-bar controls sit and what they are titled, the bypass button's binding,
 * the links menu, rebuilding the top bar, the notification badge, how the overlays stack, how the
 * name is drawn, callbacks tied to the window's lifetime, and that an idle editor paints nothing.
 * Most tests read the window's members directly. Menus are checked through one helper that walks a
 * menu's top-level items and counts what it finds.
 */
#include "EditorFixture.h"
#include "support/MessagePump.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using testsupport::pumpMessages;
using testsupport::pumpUntil;
using widgettest::PaintProbe;
using widgettest::showWithSettledProbe;

namespace
{
// The window's background colour; the drawn name must be brighter than it by more than 0.3 in
// perceived brightness.
const juce::Colour windowBackground (0xff2c2c2d);

class PluginWindow : public editortest::EditorFixture
{
protected:
    PluginWindow() { openEditor(); }

    // The window's children as a set, so that comparisons before and after a rebuild do not depend
    // on child order.
    std::set<juce::Component*> children()
    {
        const auto& list = window().getChildren();
        return { list.begin(), list.end() };
    }

    struct MenuContents
    {
        juce::StringArray texts;
        int separators = 0;
        int withImageAndAction = 0;
    };

    // Walks only the top-level items. Separators are counted and every other item's text is kept
    // in menu order. Items that carry both an image and an action are counted apart, whatever
    // their kind.
    static MenuContents contentsOf (const juce::PopupMenu& menu)
    {
        MenuContents contents;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                ++contents.separators;
            else
                contents.texts.add (item.text);

            if (item.image != nullptr && item.action != nullptr)
                ++contents.withImageAndAction;
        }

        return contents;
    }
};

TEST_F (PluginWindow, TopBarControlsSitWhereTheirImagesPutThem)
{
    // Bounds are in window pixels, and the title is the accessible name; the badge and the logo
    // are expected to have an empty title.
    struct Case { juce::Component* control; juce::Rectangle<int> bounds; const char* title; };
    const Case cases[] = {
        { &window().prevButton, { 301, 10, 21, 12 }, "Prev Preset" },
        { &window().nextButton, { 301, 24, 21, 12 }, "Next Preset" },
        { &window().presetBox, { 322, 10, 202, 25 }, "Preset Box" },
        { &window().saveButton, { 525, 10, 31, 25 }, "Save Preset" },
        { &window().deleteButton, { 557, 10, 31, 25 }, "Delete Preset" },
        { &window().randomButton, { 589, 10, 31, 25 }, "Randomizer" },
        { &window().notificationsButton, { 805, 13, 20, 20 }, "Notifications" },
        { &window().optionsButton, { 835, 13, 20, 20 }, "Options" },
        { &window().bypassButton, { 865, 13, 20, 20 }, "Bypass" },
        { &window().notificationBadge, { 817, 10, 11, 16 }, "" },
        { &window().logoButton, { 0, 0, 150, 46 }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.control->getBounds(), c.bounds);
        EXPECT_EQ (c.control->getTitle(), c.title);
        EXPECT_TRUE (c.control->isVisible());

        // Only buttons are checked for tooltips; controls that are not buttons skip this check.
        if (auto* button = dynamic_cast<juce::Button*> (c.control))
            EXPECT_TRUE (button->getTooltip().isEmpty()); // the texts are for accessibility only
    }

    EXPECT_EQ (window().pluginNameLabel.getText(), "OSTRAVEL");
    EXPECT_EQ (window().pluginNameLabel.getBounds(), juce::Rectangle<int> (39, 0, 150, 46));
    // The point (120, 25) lies inside both the logo button (x 0 to 150) and the name label (x 39
    // to 189); the button must be the component found there.
    EXPECT_EQ (window().getComponentAt (120, 25), &window().logoButton); // clicks on the name reach the button
    EXPECT_TRUE (window().notificationsButton.getClickingTogglesState());
}

TEST_F (PluginWindow, BypassButtonIsBoundToTheMasterBypassAndLockedWithoutABadge)
{
    auto& bypass = window().bypassButton;
    // ASSERT ends the test here, so the lines below never dereference a null parameter.
    ASSERT_NE (bypass.parameter, nullptr);
    EXPECT_EQ (bypass.parameter->getName (50), "Master Bypass");
    EXPECT_FALSE (bypass.lockEnabled);
    EXPECT_TRUE (bypass.locked);
    EXPECT_FALSE (bypass.lockIcon.isVisible());
    EXPECT_EQ (window().buttons.size(), 1);
    EXPECT_EQ (window().buttons.getFirst(), &bypass);

    // Top-bar buttons fire on mouse down; the bypass toggles and follows its parameter.
    EXPECT_TRUE (bypass.getClickingTogglesState());
    // After the parameter is set, the button is told to read it directly, so the toggle check does
    // not wait on a listener or a timer.
    bypass.parameter->setValueNotifyingHost (1.0f);
    bypass.updateFromParameter();
    EXPECT_TRUE (bypass.getToggleState());
}

TEST_F (PluginWindow, LinksMenuHoldsSixItemsAfterTheAddressSeparator)
{
    const auto contents = contentsOf (window().linksMenu);
    EXPECT_EQ (contents.texts, juce::StringArray ({ "ombrique.example.com", "Join our Discord server",
                                                   "Follow us on Instagram", "Follow us on Bluesky",
                                                   "Follow us on Facebook", "Watch us on Youtube" }));
    EXPECT_EQ (contents.separators, 1);
    EXPECT_EQ (contents.withImageAndAction, 6);

    // The second item must be the separator: one address item comes first, then the separator,
    // then the five remaining links.
    juce::PopupMenu::MenuItemIterator it (window().linksMenu);
    ASSERT_TRUE (it.next() && it.next());
    EXPECT_TRUE (it.getItem().isSeparator);
}

TEST_F (PluginWindow, BuildingTheTopBarAgainLeavesOneSetOfEverything)
{
    const auto before = children();
    // The old logo is kept only as an address. A rebuild replaces the logo drawable, so the old
    // one is dropped from the expected set and the new one must appear exactly once.
    const auto* oldLogo = window().logo.get();
    processor().setCurrentPresetName ("Another");

    // Two rebuilds in a row: any child added without its predecessor being removed would make the
    // set larger than before.
    window().initTopBar();
    window().initTopBar();

    auto after = children();
    EXPECT_EQ (after.size(), before.size());
    EXPECT_EQ (after.count (window().logo.get()), 1u);
    after.erase (window().logo.get());
    auto expected = before;
    // The const_cast is needed only because the set holds non-const pointers.
    expected.erase (const_cast<juce::Drawable*> (oldLogo));
    EXPECT_EQ (after, expected);

    EXPECT_EQ (window().buttons.size(), 1);
    const auto menu = contentsOf (window().linksMenu);
    EXPECT_EQ (menu.texts.size(), 6);
    EXPECT_EQ (menu.separators, 1);
    EXPECT_FALSE (window().bypassButton.lockIcon.isVisible());
    EXPECT_EQ (window().prevButton.getBounds(), juce::Rectangle<int> (301, 10, 21, 12));
}

TEST_F (PluginWindow, TheBadgeShowsTheCountReadWhenTheTopBarWasBuilt)
{
    EXPECT_EQ (window().notificationBadge.count, 0);

    // A newer version arrives while the editor is open.
    juce::File (window().settings.getNotificationCacheFile())
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ombrique-news latest=\"9.0.0\" id=\"next!\"/>\n");
    processor().getNotifications().parseFeed();
    ASSERT_EQ (processor().getNotifications().getNumNewNotifications(), 1);
    // Pending messages are delivered, and the badge still shows 0; the new count is not picked up
    // while the bar stays as it is.
    pumpMessages (100);
    EXPECT_EQ (window().notificationBadge.count, 0);

    // Rebuilding the bar reads the notification count again, so the badge now shows 1.
    window().initTopBar();
    EXPECT_EQ (window().notificationBadge.count, 1);
}

TEST_F (PluginWindow, OverlaysStartHiddenOverTheWholeWindowWithTheLoadingOverlayOnTop)
{
    juce::Component* overlays[] = { &window().aboutWindow, &window().notificationWindow, &window().loadingOverlay };

    for (auto* overlay : overlays)
    {
        EXPECT_EQ (overlay->getParentComponent(), &window());
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 445));
    }

    for (auto* overlay : overlays)
        overlay->setVisible (true);

    // With all three overlays shown, a point inside the window hits the loading overlay, which is
    // also the last child and so on top.
    EXPECT_EQ (window().getComponentAt (450, 300), &window().loadingOverlay);
    EXPECT_EQ (window().getChildren().getLast(), &window().loadingOverlay);
}

TEST_F (PluginWindow, TheNameIsDrawnLighterThanTheBarAroundIt)
{
    // The snapshot includes the children and is taken at scale 1, so image pixels line up with
    // window coordinates.
    const auto image = window().createComponentSnapshot (window().getLocalBounds(), true, 1.0f);

    auto brightestIn = [&image] (juce::Rectangle<int> area)
    {
        float brightest = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());

        return brightest;
    };

    // The name's area and a stretch of bar of the same height beside it; the brightest pixel of
    // each area is compared with a 0.3 margin.
    const auto name = brightestIn ({ 45, 8, 140, 30 });
    const auto barBeside = brightestIn ({ 200, 8, 90, 30 });
    EXPECT_GT (name, barBeside + 0.3f);
    EXPECT_GT (name, windowBackground.getPerceivedBrightness() + 0.3f);
}

TEST_F (PluginWindow, ClosingTheEditorDropsEveryCallbackStillPending)
{
    int ran = 0;
    auto count = [&ran] (auto&&...) { ++ran; };

    // A deferred call, a dialog result with an argument, an open menu and an image update.
    juce::MessageManager::callAsync (window().whileAlive (count));
    std::function<void (int)> dialogResult = window().whileAlive (count);
    window().linksMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window().logoButton));
    // The guarded callback may run only while the window exists; the image update finishes on
    // another thread.
    processor().getSharedData()->updateImages (0.1f, 0.0f, SharedData::guardedBy (window(), [count] { count(); }));

    closeEditor();
    // The dialog result is called by hand after the close and must not reach the counter.
    dialogResult (1);
    pumpMessages (200);
    // Waits for the image thread to end so that anything it posted is queued, then pumps again so
    // that such messages are delivered before the count is checked.
    processor().getSharedData()->waitForThreadToExit (5000);
    pumpMessages (50);

    EXPECT_EQ (ran, 0);
    // The menu that was open asynchronously must be gone along with the editor.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    processor().getSharedData()->updateImages (0.0f, 0.0f, {});
}

TEST_F (PluginWindow, CallbacksRunWhileTheWindowLives)
{
    int ran = 0;
    juce::MessageManager::callAsync (window().whileAlive ([&ran] (OstravelPluginWindow&) { ++ran; }));
    // Each wrapped callback receives the window first and then any further arguments, so this call
    // adds 10 and the deferred one adds 1, for 11 in total.
    window().whileAlive ([&ran] (OstravelPluginWindow&, int result) { ran += result; }) (10);
    EXPECT_TRUE (pumpUntil ([&ran] { return ran == 11; }, 1000));
}

TEST_F (PluginWindow, AnEditorAtRestRepaintsNothing)
{
    // Stereo correlation is switched off before the editor is shown; the check below expects zero
    // paints once the editor has settled.
    processor().setStereoCorrelationEnabled (false);
    PaintProbe probe;
    ASSERT_TRUE (showWithSettledProbe (editor(), probe));
    pumpMessages (1000);
    EXPECT_EQ (probe.paints, 0);

    // A repaint requested on purpose shows that the probe would have caught paints, so the zero
    // above is meaningful.
    window().prevButton.repaint(); // the probe does see a repaint anywhere
    EXPECT_TRUE (pumpUntil ([&probe] { return probe.paints > 0; }, 1000));
    editor().removeFromDesktop();
}
} // namespace
