#pragma once

#include "editor/OstravelEditor.h"
#include "editor/OstravelPluginWindow.h"
#include "engine/OstravelProcessor.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace editortest
{
/** One plug-in instance as a host holds it: the processor, and its editor while it is open. */
class PluginInstance
{
public:
    PluginInstance() = default;
    ~PluginInstance() { closeEditor(); }

    /** Opens the editor as a host does, closing the one that is open first. */
    OstravelEditor& openEditor()
    {
        closeEditor();
        openedEditor.reset (dynamic_cast<OstravelEditor*> (processor.createEditor()));
        return *openedEditor;
    }

    /** Closes the editor, taking it off the desktop first if a test put it there. */
    void closeEditor()
    {
        if (openedEditor != nullptr && openedEditor->isOnDesktop())
            openedEditor->removeFromDesktop();

        openedEditor.reset();
    }

    OstravelEditor& editor() const
    {
        if (openedEditor == nullptr)
            throw std::logic_error ("the editor is not open");

        return *openedEditor;
    }

    OstravelPluginWindow& window() const { return *editor().getWindow(); }

    OstravelProcessor processor;

private:
    std::unique_ptr<OstravelEditor> openedEditor;

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};

/** A plug-in instance in a data folder of its own, whose notification check reaches no
    server. The instance is made on first use, so that a test can write the data folder
    first; the test opens the editor when it needs it. */
class EditorFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (5);
        closeEditor();
    }

    OstravelProcessor& processor() { return instance().processor; }
    OstravelEditor& openEditor() { return instance().openEditor(); }
    OstravelEditor& editor() { return instance().editor(); }
    OstravelPluginWindow& window() { return instance().window(); }

    void closeEditor()
    {
        if (current != nullptr)
            current->closeEditor();
    }

    /** Closes the editor and deletes the processor, as a host removing the plug-in does; the
        next use makes a new instance, which reads the data folder afresh. */
    void unloadPlugin() { current.reset(); }

    /** The preset box reads the presets folder in the background; this waits for its list. */
    void waitForPresetList()
    {
        // A big tree under a sanitizer takes a while.
        ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! window().presetBox.isReadingFolder(); }, 20000));
    }

    // First, so that the instance lives in it and is gone before it.
    testing_data::ScopedOfflineDataFolder sandbox;

private:
    PluginInstance& instance()
    {
        if (current == nullptr)
            current = std::make_unique<PluginInstance>();

        return *current;
    }

    std::unique_ptr<PluginInstance> current;
};
} // namespace editortest
