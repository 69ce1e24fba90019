/*
 * Loads the built CLAP module through the test harness and checks its entry point from the outside
 * in: the symbols the shared object exports, the CLAP version the entry declares, which factory
 * ids it answers, the fields of its single descriptor and which plug-in ids create an instance. A
 * last test calls init and deinit once more and then still creates and activates an instance. All
 * tests share the one module that ostravelModule() opens.
 */
#include "ClapHost.h"

#include "engine/ProductInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace clap_test;

namespace
{
// Runs the command through the shell and returns its standard output, gathered in pieces of up to
// 255 characters; if the pipe cannot be opened the result is empty.
std::string run (const std::string& command)
{
    std::string output;
    auto* pipe = popen (command.c_str(), "r");

    if (pipe == nullptr)
        return output;

    char buffer[256];

    while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
        output += buffer;

    pclose (pipe);
    return output;
}

std::vector<std::string> featuresOf (const clap_plugin_descriptor_t& descriptor)
{
    std::vector<std::string> features;

    // The features array ends at a null entry; a null array gives an empty list.
    for (auto** feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    return features;
}
} // namespace

TEST (ClapEntry, ModuleExportsOnlyTheEntry)
{
    // Only dynamic symbols the module defines, one name per line, so any export beyond the entry
    // adds a line and fails the comparison.
    const auto symbols = run ("nm -D --defined-only --format=just-symbols '" OSTRAVEL_CLAP_PATH "'");
    EXPECT_EQ (symbols, "clap_entry\n");
}

TEST (ClapEntry, EntryDeclaresClapOnePointTwo)
{
    auto& module = ostravelModule();
    ASSERT_TRUE (module.isOpen()) << module.getError();

    const auto version = module.getEntry()->clap_version;
    EXPECT_EQ (version.major, 1u);
    EXPECT_EQ (version.minor, 2u);
    EXPECT_EQ (version.revision, 0u);
}

TEST (ClapEntry, OffersOnlyThePluginFactory)
{
    auto& module = ostravelModule();
    ASSERT_NE (module.getFactory(), nullptr);

    // The empty id and an id that only resembles the factory's must each give null, as the null id
    // below must.
    for (const char* other : { "clap.plugin-invalidation-factory", "", "clap.plugin-factory.x" })
        EXPECT_EQ (module.getEntry()->get_factory (other), nullptr) << other;

    EXPECT_EQ (module.getEntry()->get_factory (nullptr), nullptr);
}

TEST (ClapEntry, FactoryDescribesExactlyOnePlugin)
{
    const auto* factory = ostravelModule().getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // Index 1 is one past the only descriptor.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);

    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 2u);
    EXPECT_EQ (descriptor->clap_version.revision, 0u);
    EXPECT_STREQ (descriptor->id, "com.Ombrique.Ostravel");
    EXPECT_STREQ (descriptor->name, "Ostravel");
    EXPECT_STREQ (descriptor->vendor, "Ombrique");
    EXPECT_STREQ (descriptor->url, "");
    EXPECT_STREQ (descriptor->manual_url, ProductInfo::makerWebsite);
    EXPECT_STREQ (descriptor->support_url, ProductInfo::makerWebsite);
    EXPECT_STREQ (descriptor->version, "1.3.0");
    EXPECT_STREQ (descriptor->description, "");
    EXPECT_EQ (featuresOf (*descriptor), std::vector<std::string> { "audio-effect" });
}

TEST (ClapEntry, CreatesTheDescribedPluginAndNothingElse)
{
    const auto& module = ostravelModule();

    ClapInstance ostravel (module, "com.Ombrique.Ostravel");
    ASSERT_TRUE (ostravel.isValid());
    EXPECT_STREQ (ostravel.get()->desc->id, "com.Ombrique.Ostravel");

    // A wrong case, a trailing space, an empty id and another vendor's id must each fail to
    // create.
    for (const char* other : { "com.Ombrique.ostravel", "com.Ombrique.Ostravel ", "", "com.zamaudio.ZamComp" })
        EXPECT_FALSE (ClapInstance (module, other).isValid()) << '"' << other << '"';

    EXPECT_FALSE (ClapInstance (module, nullptr).isValid());

    const auto* factory = module.getFactory();
    // Even the right id is refused when the host pointer is null.
    EXPECT_EQ (factory->create_plugin (factory, nullptr, "com.Ombrique.Ostravel"), nullptr);
}

TEST (ClapEntry, ExtraInitAndDeinitCallsKeepTheModuleWorking)
{
    const auto& module = ostravelModule();
    const auto* entry = module.getEntry();

    // A further init with the module's path and a deinit after it must leave the module able to
    // create an instance that activates with 48000.0, 1 and 256.
    ASSERT_TRUE (entry->init (OSTRAVEL_CLAP_PATH));
    entry->deinit();

    ClapInstance ostravel (module, "com.Ombrique.Ostravel");
    ASSERT_TRUE (ostravel.isValid());
    EXPECT_TRUE (ostravel.activate (48000.0, 1, 256));
}
