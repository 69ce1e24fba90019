#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace torsel
{
/** The data folder path for a maker, before links are resolved and nothing created:
    XDG_DATA_HOME/maker, else HOME/.local/share/maker, else the password database's home
    folder/.local/share/maker. A variable counts when it is not blank and holds an absolute
    path in well-formed UTF-8; an empty result means no home folder is known. */
juce::String dataFolderPath (const juce::String& makerName);

/** The settings store and folder finder: the user's data folder, the folders inside it, and
    typed access to the product's and the maker-wide XML settings files.

    Each store keeps its own copy of both documents; stores meet only through the files.
    Paths are never cached: each query follows the environment as it is now. No lock: use a
    store from one thread at a time. */
class PluginSettings
{
public:
    /** Names with their spaces removed; nothing is read from disk yet. */
    PluginSettings (const juce::String& productName, const juce::String& makerName);
    ~PluginSettings();

    /** The ending of the product's preset file names: the one fact of the product's presets
        that the framework holds itself, because its preset menu lists only such files. */
    static constexpr const char* presetFileExtension = ".oqp";

    // Each folder is created when missing, and a symbolic link stands for its target.
    juce::File getDataFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getTempFolder() const;
    juce::File getNewsFolder() const;

    // Full paths; the folders on the way are created.
    juce::String getProductSettingsFile() const;
    juce::String getGlobalSettingsFile() const;
    juce::String getNotificationCacheFile() const;

    /** Reads the file into the held root, replacing it (unsaved changes are lost); a missing
        file is created empty, and a missing or empty file gives a fresh root. A file the
        reader refuses (not a regular file, too large, not a well-formed document of at most
        eight levels) leaves the held root as it is, or gives a fresh one when none is held,
        and is never written over. Never null. */
    juce::XmlElement* loadProductSettings (bool sortAttributes);
    juce::XmlElement* loadGlobalSettings (bool sortAttributes);

    /** Writes the held root (loading first when none is held), whole or not at all; false
        when nothing was written: the last load refused the file, or the write failed. The file
        then stays as it was, and the held root keeps what was set. */
    bool saveProductSettings();
    bool saveGlobalSettings();

    bool getProductBool (const juce::String& key, bool defaultValue);
    double getProductDouble (const juce::String& key, double defaultValue);
    bool getGlobalBool (const juce::String& key, bool defaultValue);

    void setProductInt (const juce::String& key, int value, bool saveNow);
    void setProductDouble (const juce::String& key, double value, bool saveNow);
    void setGlobalInt (const juce::String& key, int value, bool saveNow);

private:
    /** One settings file: where it lives, its root tag, and the held root. */
    struct Document
    {
        juce::String fileName;
        juce::String rootTag;
        std::unique_ptr<juce::XmlElement> root;
        bool refused = false; // by the last load
    };

    juce::File getDataSubfolder (const juce::String& relativePath) const;
    juce::String getSettingsFilePath (const Document& document) const;
    juce::XmlElement* load (Document& document, bool sortAttributes);
    juce::XmlElement& loaded (Document& document);
    bool save (Document& document);

    const juce::String productName;
    const juce::String makerName;
    Document product;
    Document global;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettings)
};
} // namespace torsel
