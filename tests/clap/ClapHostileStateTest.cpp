/*
 * Saves a state after a flush that moves parameter 0 and the master gain, then uses the document
 * inside it as the seed for the corpus. Each entry is wrapped as a state chunk and loaded while a
 * watchdog runs.
 */
#include "ClapTestSupport.h"

#include "tests/support/HostileXml.h"
#include "tests/support/StateChunk.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

// The hostile corpus through the CLAP state extension: every load ends, and one the parser
// refuses is reported as failed and leaves the saved state as it was.

using namespace clap_test;

namespace
{
std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

TEST (ClapHostileState, EveryLoadEndsAndARefusalKeepsTheState)
{
    auto ostravel = createOstravel();
    ostravel->flush ({ { CLAP_EVENT_PARAM_VALUE, 0, 0.9, 0 }, { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.33, 0 } });
    std::vector<uint8_t> before;
    ASSERT_TRUE (ostravel->saveState (before));

    // Skips the first eight bytes and the last byte of the saved chunk; for a 100-byte save this
    // is 91 characters starting at offset 8.
    const std::string valid (reinterpret_cast<const char*> (before.data()) + 8, before.size() - 9);

    for (const auto& document : testing_hostile::hostileXmlCorpus (valid))
    {
        SCOPED_TRACE (document.name);
        bool loaded = false;

        {
            const testsupport::Watchdog watchdog (document.name + " through the CLAP state", std::chrono::seconds (60));
            loaded = ostravel->loadState (bytesOf (testing_state::chunkAround (document.text)));
        }

        // Such a load may change the state, so the saved one is put back and the byte comparison
        // below is skipped.
        if (document.mayLoad)
        {
            ASSERT_TRUE (ostravel->loadState (before)) << "a valid state loads again afterwards";
            continue;
        }

        EXPECT_FALSE (loaded);
        std::vector<uint8_t> after;
        ASSERT_TRUE (ostravel->saveState (after));
        EXPECT_EQ (after, before);
    }
}
} // namespace
