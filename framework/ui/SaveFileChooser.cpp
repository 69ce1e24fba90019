#include "SaveFileChooser.h"

#include "framework/io/UserFolders.h"

#include <utility>

namespace torsel
{
namespace
{
const char* const nameLabel = "File name";
const char* const refusedNameNote = "Type a file name: not empty, not \".\" or \"..\", and without \"/\".";
const char* const replaceTitle = "File already exists";
const char* const replaceQuestionText = "\"%s\" already exists. Do you want to replace it?";

const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };

/** ".oqp" for "*.oqp;*.xml"; nothing when the first pattern names no plain extension. */
juce::String extensionOfFirstPattern (const juce::String& patterns)
{
    const auto first = juce::StringArray::fromTokens (patterns, ";,", "")[0].trim();
    const auto extension = first.fromFirstOccurrenceOf ("*", false, false);
    return first.startsWith ("*.") && ! extension.containsAnyOf ("*?") ? extension : juce::String();
}
} // namespace

SaveFileChooser::SaveFileChooser (const juce::String& titleToShow, const juce::File& initialFileToShow,
                                  const juce::String& patterns, juce::Component& ownerToUse)
    : title (titleToShow),
      initialFile (initialFileToShow),
      filePatterns (patterns),
      extension (extensionOfFirstPattern (patterns)),
      owner (ownerToUse)
{
}

SaveFileChooser::~SaveFileChooser() = default;

void SaveFileChooser::launchAsync (std::function<void (const juce::File&)> onAnswer)
{
    answer = std::move (onAnswer);

    if (! juce::FileChooser::isPlatformDialogAvailable())
    {
        showNameBox();
        return;
    }

    systemDialog = std::make_unique<juce::FileChooser> (title, initialFile, filePatterns, true, false, nullptr);
    systemDialog->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [this] (const juce::FileChooser& chooser) { finish (chooser.getResult()); });
}

juce::File SaveFileChooser::getFolder() const
{
    return initialFile.isDirectory() ? initialFile : initialFile.getParentDirectory();
}

juce::String SaveFileChooser::getOfferedName() const
{
    const auto name = initialFile.isDirectory() ? juce::String() : initialFile.getFileName();
    return extension.isNotEmpty() && name.endsWith (extension) ? name.dropLastCharacters (extension.length()) : name;
}

std::optional<juce::File> SaveFileChooser::fileForTypedName (const juce::String& typedName) const
{
    const auto file = fileNamedInFolder (getFolder(), typedName);

    // Checked before the extension goes on: a refused ".." must not pass as "...oqp".
    if (! file.has_value() || typedName.endsWith (extension))
        return file;

    return juce::File (file->getFullPathName() + extension);
}

//==============================================================================
void SaveFileChooser::showNameBox()
{
    nameBox = makeBox (title, getFolder().getFullPathName());
    nameBox->addTextEditor (nameEditorName, getOfferedName(), nameLabel);
    nameBox->addButton (saveButtonText, 1, returnKey);
    nameBox->addButton (cancelButtonText, 0, escapeKey);

    // Typing replaces the offered name.
    auto& editor = *nameBox->getTextEditor (nameEditorName);
    editor.setColour (juce::TextEditor::outlineColourId, nameBox->findColour (juce::AlertWindow::textColourId));
    editor.setSelectAllWhenFocused (true);

    waitForName();
}

void SaveFileChooser::waitForName()
{
    showModally (*nameBox, [this] (int result) { nameBoxAnswered (result); });
    nameBox->getTextEditor (nameEditorName)->grabKeyboardFocus();
}

void SaveFileChooser::nameBoxAnswered (int result)
{
    if (result == 0)
    {
        finish ({});
        return;
    }

    const auto file = fileForTypedName (nameBox->getTextEditorContents (nameEditorName));

    if (! file.has_value())
    {
        nameBox->setMessage (getFolder().getFullPathName() + "\n\n" + refusedNameNote);
        waitForName();
        return;
    }

    if (file->exists())
    {
        askAboutReplacing (*file);
        return;
    }

    finish (*file);
}

void SaveFileChooser::askAboutReplacing (const juce::File& file)
{
    replaceQuestion = makeBox (replaceTitle, juce::String (replaceQuestionText).replace ("%s", file.getFileName()));
    replaceQuestion->addButton (replaceButtonText, 1, returnKey);
    replaceQuestion->addButton (cancelButtonText, 0, escapeKey);

    showModally (*replaceQuestion, [this, file] (int result)
                 {
                     replaceQuestion.reset();

                     if (result != 0)
                         finish (file);
                     else
                         waitForName();
                 });
}

void SaveFileChooser::finish (const juce::File& chosen)
{
    replaceQuestion.reset();
    nameBox.reset();

    if (auto onAnswer = std::exchange (answer, nullptr))
        onAnswer (chosen);
}

//==============================================================================
std::unique_ptr<juce::AlertWindow> SaveFileChooser::makeBox (const juce::String& boxTitle, const juce::String& message) const
{
    auto box = std::make_unique<juce::AlertWindow> (boxTitle, message, juce::MessageBoxIconType::NoIcon, &owner);
    auto& lookAndFeel = owner.getLookAndFeel();
    box->setLookAndFeel (&lookAndFeel);

    // Light, with dark text, as the product's value bubbles and menus are: the look-and-feel
    // colours its text editors and buttons for that.
    box->setColour (juce::AlertWindow::backgroundColourId, lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId).withAlpha (1.0f));
    box->setColour (juce::AlertWindow::outlineColourId, lookAndFeel.findColour (juce::BubbleComponent::outlineColourId));
    box->setColour (juce::AlertWindow::textColourId, lookAndFeel.findColour (juce::Label::textColourId));
    return box;
}

void SaveFileChooser::showModally (juce::AlertWindow& box, std::function<void (int)> onResult)
{
    // The box may be gone by the time its result is delivered (a new save replaced it).
    box.enterModalState (true, juce::ModalCallbackFunction::create ([shown = juce::Component::SafePointer<juce::AlertWindow> (&box),
                                                                      onResult = std::move (onResult)] (int result)
                                                                     {
                                                                         if (shown != nullptr)
                                                                             onResult (result);
                                                                     }),
                         false);
}
} // namespace torsel
