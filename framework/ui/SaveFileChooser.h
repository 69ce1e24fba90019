#pragma once

#include "framework/io/UserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace torsel
{
/** Asks the user for a file to save to, as juce::FileChooser does in save mode with the
    overwrite warning, and answers with that file (an empty one when the user cancelled).
    The answer always carries the extension of the first file pattern: a name chosen without it
    gains it (asking first when that makes it another file that exists), so whatever is saved
    shows up where files of that pattern are listed. Names that a state or preset could not
    record (see checkFileName) are refused with a note.

    With zenity or kdialog on the system this is the system's own dialog. Without them JUCE
    would show its own file browser, which lists folders with JUCE's directory iterator: one
    file name there that is not UTF-8 overflows the heap. A name box is shown instead then: the
    file goes into the folder the dialog would have started in, under the name typed (the box
    lists no files, so the user types a name, not a file name). A refused name keeps the box
    open with a note.

    Deleting the chooser closes whatever it shows, without an answer. */
class SaveFileChooser : private juce::KeyListener
{
public:
    /** The name box is centred on the owner, drawn at the owner's scale and with its
        look-and-feel. */
    SaveFileChooser (const juce::String& title, const juce::File& initialFile,
                     const juce::String& filePatterns, juce::Component& owner);
    ~SaveFileChooser() override;

    /** Shows the dialog and returns at once; the answer comes later, on the message thread. */
    void launchAsync (std::function<void (const juce::File&)> onAnswer);

    static constexpr const char* nameEditorName = "name";
    static constexpr const char* saveButtonText = "Save";
    static constexpr const char* cancelButtonText = "Cancel";
    static constexpr const char* replaceButtonText = "Replace";

private:
    juce::File getSystemDialogStart() const;
    void systemDialogAnswered (const juce::File& chosen);

    juce::File getFolder() const;
    juce::String getOfferedName() const;
    juce::String withExtension (const juce::String& name) const;
    FileNameFault checkName (const juce::String& name) const;

    void showNameBox();
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    enum class NameOffer { selected, asTyped };
    void waitForName (NameOffer offer);
    void nameBoxAnswered (int result);
    void answerWith (const juce::File& file, bool replacingWasConfirmed, std::function<void()> onCancel);
    void askAboutReplacing (const juce::File& file, std::function<void()> onCancel);
    void finish (const juce::File& chosen);
    std::unique_ptr<juce::AlertWindow> makeBox (const juce::String& boxTitle, const juce::String& message) const;
    void showModally (juce::AlertWindow& box, juce::Component& focused, std::function<void (int)> onResult);

    const juce::String title;
    const juce::File initialFile;
    const juce::String filePatterns;
    const juce::String extension;
    juce::Component& owner;
    std::function<void (const juce::File&)> answer;
    std::unique_ptr<juce::FileChooser> systemDialog;
    std::unique_ptr<juce::AlertWindow> nameBox;
    std::unique_ptr<juce::AlertWindow> replaceQuestion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveFileChooser)
};
} // namespace torsel
