/*
 * Checks the CLAP params extension against a DirectProcessor built in the same process, which
 * supplies each parameter's name, default, value and text. It also exercises
 * OutgoingParameterEvents on its own, outside any plug-in instance. In those tests the queue
 * listens to the processor's parameters, and take drains it into an output list that can refuse
 * pushes after a limit. The queue's callback counts flush requests. Refused events stay queued for
 * the next drain, muted changes are dropped, and an overflowing queue keeps its oldest entries.
 */
#include "ClapTestSupport.h"
#include "plugin/clap/OutgoingParameterEvents.h"
#include "tests/support/ParameterTextCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace clap_test;

namespace
{
constexpr uint32_t parameterCount = 25;

// Members initialise in declaration order, so ostravel must stay first: params and plugin are read
// from it.
class ClapParams : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (ostravel->isValid()); }

    std::unique_ptr<ClapInstance> ostravel = createOstravel();
    const clap_plugin_params_t& params = ostravel->params();
    const clap_plugin_t* plugin = ostravel->get();
    DirectProcessor direct { 44100.0, 256 };
};

// The buffer starts filled with 'x' and is handed over with its full size. A refusal yields the
// marker "<refused>" rather than the buffer's contents.
std::string textOf (const clap_plugin_params_t& params, const clap_plugin_t* plugin, clap_id id, double value, uint32_t size = CLAP_NAME_SIZE)
{
    std::vector<char> display (size, 'x');
    return params.value_to_text (plugin, id, value, display.data(), size) ? std::string (display.data()) : "<refused>";
}
} // namespace

TEST_F (ClapParams, DescribeTheProcessorsParametersWithTheirIndexAsId)
{
    ASSERT_EQ (params.count (plugin), parameterCount);

    for (uint32_t index = 0; index < parameterCount; ++index)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params.get_info (plugin, index, &info));

        auto& expected = direct.parameter (index);
        // Ids equal indices, from 0 to 24.
        EXPECT_EQ (info.id, index);
        // "Master Bypass" merges with the host's bypass button, which implies a stepped value.
        const auto expectedFlags = index == masterBypassId ? CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED
                                                           : CLAP_PARAM_IS_AUTOMATABLE;
        EXPECT_EQ (info.flags, (clap_param_info_flags) expectedFlags) << index;
        // A length limit of 1000 means the processor's name is compared untruncated.
        EXPECT_EQ (juce::String (info.name), expected.getName (1000));
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, 1.0);
        EXPECT_EQ (info.default_value, (double) expected.getDefaultValue());
        EXPECT_EQ (ostravel->parameterValue (index), (double) expected.getValue());
    }

    clap_param_info_t info {};
    ASSERT_TRUE (params.get_info (plugin, 20, &info));
    EXPECT_STREQ (info.name, "Stere Mono Bass");
}

TEST_F (ClapParams, TextsComeFromTheParametersBothWays)
{
    for (uint32_t id = 0; id < parameterCount; ++id)
    {
        for (const auto value : { 0.0, 0.09, 0.28, 0.5, 0.66, 0.71, 1.0 })
        {
            // The text is first compared with the processor's own text for that value, and then
            // parsed back. The parse must match what the processor makes of the same string.
            const auto text = textOf (params, plugin, id, value);
            auto& expected = direct.parameter (id);
            ASSERT_EQ (juce::String::fromUTF8 (text.c_str()), expected.getText ((float) value, 1000)) << id << " at " << value;

            double parsed = -1.0;
            ASSERT_TRUE (params.text_to_value (plugin, id, text.c_str(), &parsed));
            EXPECT_EQ (parsed, (double) expected.getValueForText (juce::String::fromUTF8 (text.c_str()))) << text;
        }
    }

    EXPECT_EQ (textOf (params, plugin, 3, 0.2), "\xc2\xb1" "10cents");
}

TEST_F (ClapParams, EveryTextReadsBackAsItself)
{
    // These adapters turn CLAP text calls into juce::String form, so the shared checks in
    // parameter_texts run against the CLAP layer.
    const auto clapText = [this] (int id, double value) { return juce::String::fromUTF8 (textOf (params, plugin, (clap_id) id, value).c_str()); };
    const auto clapValue = [this] (int id, const juce::String& text)
    {
        double value = -1.0;
        EXPECT_TRUE (params.text_to_value (plugin, (clap_id) id, text.toRawUTF8(), &value)) << text;
        return value;
    };

    parameter_texts::expectEveryTextReadsBackAsItself (clapText, clapValue);
    parameter_texts::expectTypedTextsShowAsListed (clapText, clapValue);
}

TEST_F (ClapParams, TextIsCutToTheHostsBufferOnWholeCharacters)
{
    // "±10cents": the sign takes two bytes.
    EXPECT_EQ (textOf (params, plugin, 3, 0.2, 4), "\xc2\xb1" "1");
    // The two-byte sign plus the terminator would need three bytes, so only the terminator fits;
    // with four bytes the sign, "1" and the terminator fit exactly.
    EXPECT_EQ (textOf (params, plugin, 3, 0.2, 2), "");
    EXPECT_EQ (textOf (params, plugin, 3, 0.2, 1), "");
    // A zero-size buffer cannot even hold a terminator and is refused.
    EXPECT_EQ (textOf (params, plugin, 3, 0.2, 0), "<refused>");
}

TEST_F (ClapParams, RefuseIdsOutOfRangeAndMissingBuffers)
{
    double value = 0.0;
    clap_param_info_t info {};
    char display[64] {};

    // 25 is the first id past the end; CLAP_INVALID_ID is also checked.
    for (const clap_id bad : { parameterCount, parameterCount + 1, (clap_id) 1000, CLAP_INVALID_ID })
    {
        EXPECT_FALSE (params.get_info (plugin, bad, &info)) << bad;
        EXPECT_FALSE (params.get_value (plugin, bad, &value)) << bad;
        EXPECT_FALSE (params.value_to_text (plugin, bad, 0.5, display, sizeof (display))) << bad;
        EXPECT_FALSE (params.text_to_value (plugin, bad, "0.5", &value)) << bad;
    }

    EXPECT_FALSE (params.get_info (plugin, 0, nullptr));
    EXPECT_FALSE (params.get_value (plugin, 0, nullptr));
    EXPECT_FALSE (params.value_to_text (plugin, 0, 0.5, nullptr, 64));
    EXPECT_FALSE (params.text_to_value (plugin, 0, nullptr, &value));
    EXPECT_FALSE (params.text_to_value (plugin, 0, "1dB", nullptr));
}

TEST_F (ClapParams, FlushAppliesValidEventsAndIgnoresTheRest)
{
    const auto before = ostravel->parameterValue (0);
    // Expected results: the gain takes 0.4 stored as float, 1.5 clamps to 1, and -0.5 clamps to 0.
    // The NaN, the two unknown ids and the gesture change nothing.
    ostravel->flush ({ { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.4, 0 },
                       { CLAP_EVENT_PARAM_VALUE, masterMixId, 1.5, 0 },
                       { CLAP_EVENT_PARAM_VALUE, 1, -0.5, 0 },
                       { CLAP_EVENT_PARAM_VALUE, 0, std::numeric_limits<double>::quiet_NaN(), 0 },
                       { CLAP_EVENT_PARAM_VALUE, parameterCount, 0.5, 0 },
                       { CLAP_EVENT_PARAM_VALUE, CLAP_INVALID_ID, 0.5, 0 },
                       { CLAP_EVENT_PARAM_GESTURE_BEGIN, 2, 0.0, 0 } });

    EXPECT_EQ (ostravel->parameterValue (masterGainId), (double) 0.4f);
    EXPECT_EQ (ostravel->parameterValue (masterMixId), 1.0);
    EXPECT_EQ (ostravel->parameterValue (1), 0.0);
    EXPECT_EQ (ostravel->parameterValue (0), before);
    // A host flush produces no events back to the host.
    EXPECT_TRUE (ostravel->record().receivedEvents.empty());

    // Events a host should never send: shorter than a value event, or from another event space.
    InputEvents odd ({});
    clap_event_param_value_t event {};
    // The first event's header claims only the header's size, which is shorter than a value event.
    // The second has the full size but space id 7.
    event.header = { sizeof (clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = 0;
    event.value = 0.75;
    odd.addRaw (event.header, sizeof (event));
    event.header.size = sizeof (event);
    event.header.space_id = 7;
    odd.addRaw (event.header, sizeof (event));
    params.flush (plugin, odd.get(), nullptr);
    // A null input list is tolerated.
    params.flush (plugin, nullptr, nullptr);

    EXPECT_EQ (ostravel->parameterValue (0), before);
}

//==============================================================================
namespace
{
/** The processor's own changes, as the CLAP layer queues them for the host. */
class OutgoingEvents : public testing::Test
{
protected:
    void SetUp() override { direct.get().addListener (&queue); }
    void TearDown() override { direct.get().removeListener (&queue); }

    // try_push refuses once limit events have been taken. The value is read only for value events,
    // so gestures carry 0.
    std::vector<ParameterEvent> take (size_t limit = SIZE_MAX)
    {
        std::vector<ParameterEvent> received;
        clap_output_events_t list { this, nullptr };
        limitForList = limit;
        sink = &received;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header)
        {
            auto& self = *static_cast<OutgoingEvents*> (l->ctx);

            if (self.sink->size() >= self.limitForList)
                return false;

            const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (header);
            self.sink->push_back ({ header->type, value.param_id, header->type == CLAP_EVENT_PARAM_VALUE ? value.value : 0.0, header->time });
            return true;
        };
        // moveTo pushes what the queue holds into the list; whatever the list refuses stays
        // queued.
        queue.moveTo (list);
        return received;
    }

    DirectProcessor direct { 44100.0, 256 };
    int flushRequests = 0;
    ostravel::clap::OutgoingParameterEvents queue { [this] { ++flushRequests; } };
    std::vector<ParameterEvent>* sink = nullptr;
    size_t limitForList = SIZE_MAX;
};

// Four-iterator std::equal, so lists of different lengths compare unequal.
bool sameEvents (const std::vector<ParameterEvent>& a, const std::vector<ParameterEvent>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
                       { return x.type == y.type && x.id == y.id && x.value == y.value && x.time == y.time; });
}
} // namespace

TEST_F (OutgoingEvents, AStateLoadReachesTheHostAsGesturesAroundValues)
{
    juce::MemoryBlock state;
    direct.parameter (masterGainId).setValue (0.25f);
    direct.get().getStateInformation (state);
    // Changing the gain after saving makes the load restore a different value.
    direct.parameter (masterGainId).setValue (0.9f);

    direct.get().setStateInformation (state.getData(), (int) state.getSize());

    const auto events = take();
    // 25 parameters times begin, value and end gives 75 events, in id order, behind a single flush
    // request.
    ASSERT_EQ (events.size(), 3 * parameterCount);
    EXPECT_EQ (flushRequests, 1);

    for (uint32_t id = 0; id < parameterCount; ++id)
    {
        const std::vector<ParameterEvent> expected { { CLAP_EVENT_PARAM_GESTURE_BEGIN, id, 0.0, 0 },
                                                     { CLAP_EVENT_PARAM_VALUE, id, (double) direct.parameter (id).getValue(), 0 },
                                                     { CLAP_EVENT_PARAM_GESTURE_END, id, 0.0, 0 } };
        EXPECT_TRUE (sameEvents ({ events.begin() + 3 * id, events.begin() + 3 * id + 3 }, expected)) << id;
    }

    EXPECT_EQ (events[3 * masterGainId + 1].value, (double) 0.25f);
    // A second drain is empty because the first one emptied the queue.
    EXPECT_TRUE (take().empty());
}

TEST_F (OutgoingEvents, WhatTheHostRefusesWaitsForTheNextCall)
{
    direct.parameter (0).setValueNotifyingHost (0.1f);
    direct.parameter (1).setValueNotifyingHost (0.2f);
    direct.parameter (2).setValueNotifyingHost (0.3f);

    // The limit of 2 refuses parameter 2's change, which arrives on the next take. Three changes
    // still cause only one flush request.
    const auto first = take (2);
    const auto rest = take();

    ASSERT_EQ (first.size(), 2u);
    ASSERT_EQ (rest.size(), 1u);
    EXPECT_EQ (first[0].id, 0u);
    EXPECT_EQ (first[1].id, 1u);
    EXPECT_EQ (rest[0].id, 2u);
    EXPECT_EQ (rest[0].value, (double) 0.3f);
    EXPECT_EQ (flushRequests, 1);
}

TEST_F (OutgoingEvents, MutedChangesAreDropped)
{
    queue.setMuted (true);
    direct.parameter (0).setValueNotifyingHost (0.1f);
    queue.setMuted (false);

    EXPECT_TRUE (take().empty());
    EXPECT_EQ (flushRequests, 0);
}

TEST_F (OutgoingEvents, AFullQueueDropsNewChangesAndKeepsTheOldOnes)
{
    // 2000 changes overflow the queue. Fewer arrive, and the first has i = 0, giving 0 / 100 =
    // 0.0, since the oldest entries are kept.
    for (int i = 0; i < 2000; ++i)
        direct.parameter (0).setValueNotifyingHost ((float) (i % 100) / 100.0f);

    const auto events = take();
    ASSERT_FALSE (events.empty());
    EXPECT_LT (events.size(), 2000u);
    EXPECT_EQ (events.front().value, 0.0);
    EXPECT_TRUE (take().empty());
}
