#include "SaveFileChooser.h"

#include <utility>

namespace torsel
{
namespace
{
const char* const nameLabel = "File name";
const char* const refusedNameNote = "Type a file name: not empty, not \".\" or \"..\", and without \"/\".";
const char* const unstorableNameNote = "The name holds characters that cannot be saved: control characters, "
                                       "U+FFFE or U+FFFF, or bytes that are not UTF-8 text.";
const char* const tooLongNameNote = "The name is too long: a file name takes at most 255 bytes with its extension "
                                    "(letters beyond plain ASCII take two to four bytes each).";
const char* const neutralName = "Untitled";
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

/** The first of the box's buttons that matches, or null. */
template <typename Predicate>
juce::Button* findButton (juce::AlertWindow& box, Predicate matches)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && matches (*button))
            return button;

    return nullptr;
}

/** The button of the box showing this text. */
juce::Component& buttonOf (juce::AlertWindow& box, const juce::String& text)
{
    auto* button = findButton (box, [&text] (juce::Button& b) { return b.getButtonText() == text; });
    jassert (button != nullptr);
    return button != nullptr ? *button : static_cast<juce::Component&> (box);
}

/** Whether one of the box's buttons takes the key. */
bool isButtonKey (juce::AlertWindow& box, const juce::KeyPress& key)
{
    return findButton (box, [&key] (juce::Button& b) { return b.isRegisteredForShortcut (key); }) != nullptr;
}

juce::String noteAbout (FileNameFault fault)
{
    switch (fault)
    {
        case FileNameFault::notAName:       return refusedNameNote;
        case FileNameFault::unstorableText: return unstorableNameNote;
        case FileNameFault::tooLong:        return tooLongNameNote;
        case FileNameFault::none:           break;
    }

    return {};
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

    systemDialog = std::make_unique<juce::FileChooser> (title, getSystemDialogStart(), filePatterns, true, false, nullptr);
    systemDialog->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [this] (const juce::FileChooser& chooser) { systemDialogAnswered (chooser.getResult()); });
}

juce::File SaveFileChooser::getSystemDialogStart() const
{
    // Handed a folder, zenity opens in it and offers the folder's own name as the file name.
    return initialFile.isDirectory() ? juce::File (initialFile.getFullPathName() + "/" + neutralName + extension) : initialFile;
}

void SaveFileChooser::systemDialogAnswered (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        finish ({});
        return;
    }

    const auto name = chosen.getFileName();

    if (const auto fault = checkName (name); fault != FileNameFault::none)
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, noteAbout (fault), nullptr, nullptr);
        finish ({});
        return;
    }

    // The dialog asked about replacing the file the user chose; one that gains the extension
    // is another file.
    const auto file = *fileNamedInFolder (chosen.getParentDirectory(), withExtension (name));
    answerWith (file, file == chosen, [this] { finish ({}); });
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

juce::String SaveFileChooser::withExtension (const juce::String& name) const
{
    return name.endsWith (extension) ? name : name + extension;
}

FileNameFault SaveFileChooser::checkName (const juce::String& name) const
{
    // Checked before the extension goes on: a refused ".." must not pass as "...oqp".
    const auto fault = checkFileName (name);
    return fault != FileNameFault::none ? fault : checkFileName (withExtension (name));
}

//==============================================================================
void SaveFileChooser::showNameBox()
{
    nameBox = makeBox (title, getFolder().getFullPathName());
    nameBox->addTextEditor (nameEditorName, getOfferedName(), nameLabel);
    nameBox->addButton (saveButtonText, 1, returnKey);
    nameBox->addButton (cancelButtonText, 0, escapeKey);

    auto& editor = *nameBox->getTextEditor (nameEditorName);
    editor.setColour (juce::TextEditor::outlineColourId, nameBox->findColour (juce::AlertWindow::textColourId));
    editor.setSelectAllWhenFocused (false); // waitForName selects the name
    nameBox->addKeyListener (this);

    waitForName (NameOffer::selected);
}

bool SaveFileChooser::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys reach the box itself when its field could not keep the keyboard focus: a host that
    // puts the focus back into the plug-in's window once it hears of the click that opened the
    // box takes it from the box, and the keys typed then go to the plug-in's modal component.
    // They belong to the field, but for the keys of the box's buttons (Return, Escape).
    auto& field = *nameBox->getTextEditor (nameEditorName);

    if (field.hasKeyboardFocus (false) || isButtonKey (*nameBox, key))
        return false;

    field.grabKeyboardFocus();
    return field.keyPressed (key);
}

void SaveFileChooser::waitForName (NameOffer offer)
{
    // Typing replaces a selected name. It is selected here rather than each time the field gains
    // the focus: the window can get the focus back after the first key has gone into the field.
    if (offer == NameOffer::selected)
        nameBox->getTextEditor (nameEditorName)->selectAll();

    showModally (*nameBox, *nameBox->getTextEditor (nameEditorName), [this] (int result) { nameBoxAnswered (result); });
}

void SaveFileChooser::nameBoxAnswered (int result)
{
    if (result == 0)
    {
        finish ({});
        return;
    }

    const auto typedName = nameBox->getTextEditorContents (nameEditorName);

    if (const auto fault = checkName (typedName); fault != FileNameFault::none)
    {
        nameBox->setMessage (getFolder().getFullPathName() + "\n\n" + noteAbout (fault));
        waitForName (NameOffer::asTyped);
        return;
    }

    answerWith (*fileNamedInFolder (getFolder(), withExtension (typedName)), false, [this] { waitForName (NameOffer::selected); });
}

void SaveFileChooser::answerWith (const juce::File& file, bool replacingWasConfirmed, std::function<void()> onCancel)
{
    if (file.exists() && ! replacingWasConfirmed)
        askAboutReplacing (file, std::move (onCancel));
    else
        finish (file);
}

void SaveFileChooser::askAboutReplacing (const juce::File& file, std::function<void()> onCancel)
{
    // Replacing takes a click: Return, typed on from the name, answers no.
    replaceQuestion = makeBox (replaceTitle, juce::String (replaceQuestionText).replace ("%s", file.getFileName()));
    replaceQuestion->addButton (replaceButtonText, 1);
    replaceQuestion->addButton (cancelButtonText, 0, escapeKey, returnKey);

    showModally (*replaceQuestion, buttonOf (*replaceQuestion, cancelButtonText), [this, file, onCancel = std::move (onCancel)] (int result)
                 {
                     replaceQuestion.reset();

                     if (result != 0)
                         finish (file);
                     else
                         onCancel();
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

void SaveFileChooser::showModally (juce::AlertWindow& box, juce::Component& focused, std::function<void (int)> onResult)
{
    // The box's window takes the keyboard focus only once it is on the screen, and a window
    // manager may hand it over later still: JUCE then gives it to the box's first component in
    // focus order, which would be a button (AlertWindow numbers them 1, nothing else), so
    // typing went nowhere and Return pressed that button. This puts the given one first.
    for (auto* child : box.getChildren())
        child->setExplicitFocusOrder (child == &focused ? 1 : 2);

    // The box may be gone by the time its result is delivered (a new save replaced it).
    box.enterModalState (true, juce::ModalCallbackFunction::create ([shown = juce::Component::SafePointer<juce::AlertWindow> (&box),
                                                                      onResult = std::move (onResult)] (int result)
                                                                     {
                                                                         if (shown != nullptr)
                                                                             onResult (result);
                                                                     }),
                         false);
    focused.grabKeyboardFocus();
}
} // namespace torsel
