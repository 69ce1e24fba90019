#include "PluginSettings.h"

#include "framework/io/FileReplacement.h"
#include "framework/io/FolderReader.h"
#include "framework/io/UntrustedText.h"
#include "framework/io/UntrustedXml.h"
#include "framework/io/UserFolders.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torsel
{
namespace
{
// Placed between the data folder and the product name.
const char* const presetsSubfolder = "/Presets/";

/** The folder a path names: a symbolic link stands for its target, and a missing folder is
    created (a failure shows later, when something is written there). */
juce::File resolvedFolder (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto folder = linkTargetOf (juce::File (path));

    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

/** Creates an empty file when nothing, not even a link, is at the path: a dangling link is
    left alone instead of creating the file it points to. */
void createEmptyFileWhenNothingIsAt (const juce::String& path)
{
    const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (descriptor >= 0)
        ::close (descriptor);
}

juce::String withoutSpaces (const juce::String& name)
{
    return name.removeCharacters (" ");
}

/** Whether nothing is at the path yet (a dangling link included), or a regular file without
    a single byte: the state of a first run, which the first save fills. Anything else that
    the reader does not accept holds something of the user's and is refused. */
bool holdsNothingYet (const juce::String& path)
{
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT;

    return S_ISREG (info.st_mode) && info.st_size == 0;
}

/** The same root with its attributes sorted by name, letter case ignored; its child
    elements and text follow unchanged. */
std::unique_ptr<juce::XmlElement> withSortedAttributes (const juce::XmlElement& root)
{
    juce::StringArray names;

    for (int i = 0; i < root.getNumAttributes(); ++i)
        names.add (root.getAttributeName (i));

    names.sort (true);

    auto sorted = std::make_unique<juce::XmlElement> (root.getTagName());

    for (const auto& name : names)
        sorted->setAttribute (name, root.getStringAttribute (name));

    for (const auto* child : root.getChildIterator())
        sorted->addChildElement (new juce::XmlElement (*child));

    return sorted;
}
} // namespace

juce::String dataFolderPath (const juce::String& makerName)
{
    const auto xdgDataHome = environmentVariable ("XDG_DATA_HOME");

    if (isUsableFolderPath (xdgDataHome))
        return xdgDataHome + "/" + makerName;

    const auto home = homeFolderPath();
    return home.isEmpty() ? juce::String() : home + "/.local/share/" + makerName;
}

PluginSettings::PluginSettings (const juce::String& productNameWithSpaces, const juce::String& makerNameWithSpaces)
    : productName (withoutSpaces (productNameWithSpaces)),
      makerName (withoutSpaces (makerNameWithSpaces)),
      product { productName + ".oqs", productName + "_GLOBAL_SETTINGS", nullptr, false },
      global { makerName + ".oqs", makerName.toUpperCase() + "_GLOBAL_SETTINGS", nullptr, false }
{
}

PluginSettings::~PluginSettings() = default;

juce::File PluginSettings::getDataFolder() const
{
    return resolvedFolder (dataFolderPath (makerName));
}

juce::File PluginSettings::getDataSubfolder (const juce::String& relativePath) const
{
    const auto dataFolder = getDataFolder();
    return dataFolder == juce::File() ? juce::File() : resolvedFolder (dataFolder.getFullPathName() + relativePath);
}

juce::File PluginSettings::getPresetsFolder() const { return getDataSubfolder (presetsSubfolder + productName); }
juce::File PluginSettings::getSettingsFolder() const { return getDataSubfolder ("/Settings"); }
juce::File PluginSettings::getTempFolder() const { return getDataSubfolder ("/Temp"); }

juce::File PluginSettings::getNewsFolder() const
{
    const auto tempFolder = getTempFolder();
    return tempFolder == juce::File() ? juce::File() : resolvedFolder (tempFolder.getFullPathName() + "/News");
}

juce::String PluginSettings::getSettingsFilePath (const Document& document) const
{
    const auto folder = getSettingsFolder();
    return folder == juce::File() ? juce::String() : folder.getFullPathName() + "/" + document.fileName;
}

juce::String PluginSettings::getProductSettingsFile() const { return getSettingsFilePath (product); }
juce::String PluginSettings::getGlobalSettingsFile() const { return getSettingsFilePath (global); }

juce::String PluginSettings::getNotificationCacheFile() const
{
    const auto folder = getNewsFolder();
    return folder == juce::File() ? juce::String() : folder.getFullPathName() + "/" + productName + ".oqn";
}

juce::XmlElement* PluginSettings::load (Document& document, bool sortAttributes)
{
    const auto path = getSettingsFilePath (document);
    std::unique_ptr<juce::XmlElement> read;

    if (path.isNotEmpty())
    {
        createEmptyFileWhenNothingIsAt (path);
        read = parseUntrustedXmlFile (juce::File (path));
    }

    document.refused = read == nullptr && path.isNotEmpty() && ! holdsNothingYet (path);

    // A refused file changes nothing: what this store holds, including what was set since
    // the last accepted read, stays and lasts as long as the store.
    if (read != nullptr)
        document.root = std::move (read);
    else if (! document.refused || document.root == nullptr)
        document.root = std::make_unique<juce::XmlElement> (document.rootTag);

    if (sortAttributes)
        document.root = withSortedAttributes (*document.root);

    return document.root.get();
}

juce::XmlElement& PluginSettings::loaded (Document& document)
{
    if (document.root == nullptr)
        load (document, true);

    return *document.root;
}

bool PluginSettings::save (Document& document)
{
    auto& root = loaded (document);
    const auto path = getSettingsFilePath (document);

    // A refused file is never written over: it holds something of the user's the reader
    // cannot see. A failed write leaves the old file whole, and what was set stays held.
    return ! document.refused && path.isNotEmpty() && replaceFileWithDocument (juce::File (path), root).wasOk();
}

juce::XmlElement* PluginSettings::loadProductSettings (bool sortAttributes) { return load (product, sortAttributes); }
juce::XmlElement* PluginSettings::loadGlobalSettings (bool sortAttributes) { return load (global, sortAttributes); }

bool PluginSettings::saveProductSettings() { return save (product); }
bool PluginSettings::saveGlobalSettings() { return save (global); }

bool PluginSettings::getProductBool (const juce::String& key, bool defaultValue)
{
    return loaded (product).getBoolAttribute (key, defaultValue);
}

double PluginSettings::getProductDouble (const juce::String& key, double defaultValue)
{
    return readBoundedDoubleAttribute (loaded (product), key, defaultValue);
}

bool PluginSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    return loaded (global).getBoolAttribute (key, defaultValue);
}

void PluginSettings::setProductInt (const juce::String& key, int value, bool saveNow)
{
    loaded (product).setAttribute (key, value);

    if (saveNow)
        saveProductSettings();
}

void PluginSettings::setProductDouble (const juce::String& key, double value, bool saveNow)
{
    loaded (product).setAttribute (key, value);

    if (saveNow)
        saveProductSettings();
}

void PluginSettings::setGlobalInt (const juce::String& key, int value, bool saveNow)
{
    loaded (global).setAttribute (key, value);

    if (saveNow)
        saveGlobalSettings();
}
} // namespace torsel
