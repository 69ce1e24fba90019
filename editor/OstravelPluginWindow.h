#pragma once

#include "editor/AboutWindow.h"
#include "editor/GraphicsUpdateQueue.h"
#include "editor/panels/CorrelationBarComponent.h"
#include "editor/panels/Indicator.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelChain.h"
#include "framework/notifications/NotificationWindow.h"
#include "framework/settings/PluginSettings.h"
#include "framework/ui/ComboboxSubmenu.h"
#include "framework/ui/ControlBinding.h"
#include "framework/ui/LoadingOverlay.h"
#include "framework/ui/SaveFileChooser.h"
#include "framework/ui/TorselButton.h"
#include "framework/ui/TorselKnob.h"
#include "framework/ui/TorselTopBox.h"
#include "framework/ui/TorselTopNotificationAmount.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

class OstravelEditor;
class OstravelProcessor;
class Preferences;

/** The editor's content: always 900 x 445 logical pixels (the editor scales it). It owns every
    widget: the top bar, the six module panels, the master column and the overlays.

    The class spans several files named after what they hold: construction and the top bar
    (OstravelPluginWindow.cpp), the module and master area with its layout
    (OstravelPluginWindowModules.cpp), synchronisation with the processor and the lock list
    (OstravelPluginWindowSync.cpp), the options menu and graphics rebuild
    (OstravelPluginWindowOptions.cpp) and the top-bar actions (OstravelPluginWindowActions.cpp). */
class OstravelPluginWindow : public juce::Component,
                             public juce::Slider::Listener,
                             public juce::ChangeListener,
                             public juce::Button::Listener,
                             public juce::ActionListener,
                             public juce::MultiTimer,
                             public juce::OpenGLRenderer
{
public:
    OstravelPluginWindow (OstravelProcessor& processorToUse, OstravelEditor& editorToUse);
    ~OstravelPluginWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override {}

    void timerCallback (int timerID) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** Decodes the sixteen top-bar button images (two per button); once, at construction. */
    void loadTopBarImages();

    /** (Re)builds the whole top bar and the links menu; running it again leaves one set. */
    void initTopBar();

    /** Places and builds the six module panels and the master column below the top bar. */
    void initModulesAndMaster();

    /** Clears and refills the options menu from the current settings. */
    void initMorePopupMenu();

    /** Re-tints the shared images with the processor's brightness and contrast, then rebuilds
        the top bar and the module and master area. */
    void updateGraphics();

    /** Rebuilds the processor's parameter-lock list from the controls' lock flags and its
        random-lock list from the knobs' random-lock flags. */
    void updateParameterLockList();

    /** The ids of the window's timers: the GUI synchronisation, every guiTimerInterval, and
        the one-shot lock restore one second after each build of the panels. */
    static constexpr int guiSyncTimer = 0;
    static constexpr int lockRestoreTimer = 1;

    /** The six panels in member order: Contour, Vibe, Slapback, Ambience, Ensemble, Stereo. */
    PanelChain::Panels getModules() noexcept;

    /** The maker's pages that the links menu opens, in menu order. */
    enum class MakerPage { website, discord, instagram, bluesky, facebook, youtube };

    // The top-bar actions: what the buttons and the links menu's items run.
    void showLinksMenu();
    void selectPreviousPreset();
    void selectNextPreset();
    void savePresetWithDialog();
    void deleteCurrentPreset();
    void randomize();
    void showNotifications();
    void showOptionsMenu();
    void openMakerPage (MakerPage page);

    /** Where the save dialog starts: the current preset when it is an existing file outside
        the protected presets, else the user subfolder of the presets folder with its name
        (the folder itself, without a name, when no listed preset is current). */
    juce::File getInitialPresetFile() const;

    /** Finishes a save once the dialog has answered: an empty file means it was cancelled. A
        saved file becomes the current preset; a failure is shown in a message box. */
    void savePresetTo (const juce::File& chosenFile);

    /** Finishes a delete once the box has answered (0 = cancelled) about the preset it named:
        only that file moves to the trash, and only while it is still a preset of the presets
        folder. The preset menu is rescanned a second later either way. */
    void deletePresetAfterConfirmation (int result, const juce::String& presetPath);

    /** Wraps a callback that can arrive after this window is gone (a menu or message-box
        result, a deferred call): it then does nothing. The action gets the window first,
        then the callback's own arguments. */
    template <typename Action>
    auto whileAlive (Action action)
    {
        return [window = juce::Component::SafePointer<OstravelPluginWindow> (this),
                action = std::move (action)] (auto&&... arguments)
        {
            if (auto* alive = window.getComponent())
                action (*alive, std::forward<decltype (arguments)> (arguments)...);
        };
    }

    juce::PopupMenu linksMenu;
    juce::PopupMenu moreMenu;
    torsel::LoadingOverlay loadingOverlay;
    ContourModule contourModule;
    VibeModule vibeModule;
    SlapbackModule slapbackModule;
    AmbienceModule ambienceModule;
    EnsembleModule ensembleModule;
    StereoModule stereoModule;
    Indicator indicator;
    PanelChain panelChain;
    AboutWindow aboutWindow;
    torsel::NotificationWindow notificationWindow { 300 };
    juce::ImageComponent backgroundImage { {} };
    std::array<juce::Image, 16> topBarImages;
    juce::Label pluginNameLabel { {}, {} };
    std::unique_ptr<juce::Drawable> logo;
    torsel::TorselTopBox presetTopBox;
    torsel::TorselTopBox rightTopBox;
    torsel::TorselTopNotificationAmount notificationBadge;
    torsel::ComboboxSubmenu presetBox;
    torsel::TorselButton logoButton;
    torsel::TorselButton prevButton;
    torsel::TorselButton nextButton;
    torsel::TorselButton saveButton;
    torsel::TorselButton deleteButton;
    torsel::TorselButton randomButton;
    torsel::TorselButton notificationsButton;
    torsel::TorselButton optionsButton;
    torsel::TorselButton bypassButton;
    juce::Array<torsel::TorselKnob*> knobs;
    torsel::TorselKnob gainKnob { {} };
    torsel::TorselKnob mixKnob { {} };
    juce::Array<torsel::TorselButton*> buttons;
    juce::OwnedArray<juce::Label> titleLabels;
    juce::OwnedArray<juce::Label> nameLabels;
    juce::OwnedArray<juce::Label> switchLabels;
    juce::OwnedArray<juce::Label> rangeLabels;
    juce::Label* correlationLabel = nullptr;
    CorrelationBarComponent correlationBar;
    juce::Random random;
    torsel::PluginSettings settings;
    OstravelProcessor& processor;
    OstravelEditor& editor;
    std::unique_ptr<torsel::SaveFileChooser> fileChooser;
    juce::OpenGLContext openGLContext;

private:
    /** The top-bar image buttons, in the order of their image pairs in topBarImages. */
    enum TopBarButton { prev, next, save, remove, randomizer, bell, more, bypass, numTopBarButtons };

    const juce::Image& normalImage (TopBarButton button) const { return topBarImages[(size_t) (2 * button)]; }
    const juce::Image& downImage (TopBarButton button) const { return topBarImages[(size_t) (2 * button + 1)]; }

    /** A click button of the top bar, shown at half its image size. */
    void initTopBarButton (torsel::TorselButton& button, TopBarButton images, int x, int y,
                           const juce::String& title, std::function<void (OstravelPluginWindow&)> action);
    void initBypassButton();
    void initLinksMenu();

    // The top-bar actions.
    void randomizeControls (const juce::Array<torsel::TorselKnob*>& knobList,
                            const juce::Array<torsel::TorselButton*>& buttonList);
    void shuffleModuleOrder();
    bool isPresetInPresetsFolder (const juce::File& file) const;
    juce::File userPresetsFolder() const;

    // The module and master area.
    void initMasterColumn();
    void createMasterLabels();

    // Synchronisation with the processor and the lock list.
    void followParametersAndOrder();
    void showModuleShades();
    void showCorrelation();
    void restoreParameterLocks();
    void followRestoredLockLists();
    void setEveryLock (bool shouldBeLocked);

    /** Visits the lockable controls in lock-list order: the window's knobs, its buttons, then
        each panel's knobs and switches in member order. */
    void forEachLockableControl (const std::function<void (torsel::TorselKnob&)>& onKnob,
                                 const std::function<void (torsel::TorselButton&)>& onButton);

    // The options menu.
    juce::PopupMenu tintMenu (float current, void (Preferences::*setTint) (float) noexcept);
    void setCorrelationShown (bool shouldBeShown);
    void applyLeftHandedMouse();
    void applyAcceleration();

    juce::SharedResourcePointer<GraphicsUpdateQueue> graphicsUpdates;

    // The panels' controls take the saved locks when they are built; the window's own controls
    // at the first lock restore. All of them keep their flags through rebuilds.
    bool ownControlsHoldSavedLocks = false;

    // The processor's count of restored lock lists that the controls follow.
    int followedLockRestores = 0;

    // The window's own knobs and buttons, bound to their parameters.
    torsel::ControlBinding ownControls { knobs, buttons };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstravelPluginWindow)
};
