/*
 * Puts a state check in front of JUCE's audio component. setState reads the host's stream into
 * memory, up to 4 MiB, and checks the bytes with isReadableComponentState. It then hands JUCE's
 * component a CheckedStream over exactly those bytes, so JUCE never reads the host's stream
 * itself. putStateCheckInFront swaps a newly created object for this front. Every other IComponent
 * call, and any interface besides IComponent, IPluginBase and FUnknown, goes to the inner
 * component.
 */
#include "StateCheckingComponent.h"

#include "ComponentStateCheck.h"
#include "RefCounted.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace Steinberg;

/** Larger than any state we write (the text inside is limited to 1 MiB). */
constexpr size_t largestState = 4 * 1024 * 1024;

/** The host's stream read in pieces, never beyond the limit; false for a failing read or a
    longer stream. */
bool readBounded (IBStream& stream, std::vector<unsigned char>& bytes)
{
    // Reading starts at offset 0 whatever the host's stream position; a stream that cannot seek is
    // refused.
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;

    unsigned char piece[4096];

    for (;;)
    {
        int32 got = 0;
        const auto status = stream.read (piece, (int32) sizeof piece, &got);

        // A read of no bytes ends the stream. It counts as success when that read succeeded or
        // when bytes were already gathered.
        if (got <= 0)
            return status == kResultTrue || ! bytes.empty();

        // A count larger than the request is refused rather than copied. With 4 KiB pieces, 1024
        // full reads reach the limit, and one more byte fails.
        if ((size_t) got > sizeof piece || bytes.size() + (size_t) got > largestState)
            return false;

        bytes.insert (bytes.end(), piece, piece + got);
    }
}

/** A read-only stream over bytes already checked. */
class CheckedStream final : public RefCounted<IBStream>
{
public:
    // Takes the checked bytes by move; they stay fixed for the stream's life.
    explicit CheckedStream (std::vector<unsigned char> checkedBytes) : bytes (std::move (checkedBytes)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override { return answer (iid, obj, IBStream::iid); }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Clamped to the bytes left. seek keeps position at or below size, so the subtraction
        // cannot wrap.
        const auto count = numBytes > 0 && buffer != nullptr ? std::min ((size_t) numBytes, bytes.size() - position) : 0;
        std::memcpy (buffer, bytes.data() + position, count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultTrue;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set or current is taken as relative to the end.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
        const auto target = base + pos;

        // Seeking exactly to the end is allowed; reads from there return zero bytes.
        if (target < 0 || target > (int64) bytes.size())
            return kInvalidArgument;

        position = (size_t) target;

        if (result != nullptr)
            *result = target;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = (int64) position;
        return kResultTrue;
    }

private:
    const std::vector<unsigned char> bytes;
    size_t position = 0;
};

/** JUCE's component with every state checked before JUCE reads it. */
class StateCheckingComponent final : public RefCounted<Vst::IComponent>
{
public:
    explicit StateCheckingComponent (Vst::IComponent* juceComponent) : inner (juceComponent) {}
    // Releases the reference taken over from putStateCheckInFront.
    ~StateCheckingComponent() override { inner->release(); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // IPluginBase is answered by the front, so initialize and terminate pass through it.
        if (FUnknownPrivate::iidEqual (iid, IPluginBase::iid))
        {
            addRef();
            *obj = static_cast<IPluginBase*> (this);
            return kResultOk;
        }

        const auto own = answer (iid, obj, Vst::IComponent::iid);
        // Only an unknown interface falls through to JUCE's component; a null obj stays
        // kInvalidArgument from answer.
        return own == kNoInterface ? inner->queryInterface (iid, obj) : own;
    }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        std::vector<unsigned char> bytes;

        if (state == nullptr)
            return kInvalidArgument;

        // A refused state returns kResultFalse before JUCE's component is called, so its state
        // stays as it was.
        if (! readBounded (*state, bytes) || ! isReadableComponentState (bytes.data(), bytes.size()))
            return kResultFalse;

        // The stream starts with one reference, dropped after the call; it lives on only if the
        // inner component kept one.
        auto* checked = new CheckedStream (std::move (bytes));
        const auto result = inner->setState (checked);
        checked->release();
        return result;
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return inner->initialize (context); }
    tresult PLUGIN_API terminate() override { return inner->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return inner->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return inner->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return inner->getBusCount (type, dir); }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return inner->getBusInfo (type, dir, index, bus);
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return inner->getRoutingInfo (inInfo, outInfo);
    }

    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return inner->activateBus (type, dir, index, state);
    }

    tresult PLUGIN_API setActive (TBool state) override { return inner->setActive (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return inner->getState (state); }

private:
    Vst::IComponent* const inner;
};
} // namespace

// Consumes the reference *obj holds. On return *obj holds the front, or null on failure.
tresult putStateCheckInFront (FIDString iid, void** obj)
{
    auto* created = static_cast<FUnknown*> (*obj); // every interface starts with FUnknown's table
    void* component = nullptr;
    const auto found = created->queryInterface (Vst::IComponent::iid, &component);
    // The created reference is dropped; the one from queryInterface is taken over by the front.
    created->release();
    *obj = nullptr;

    // An object that is not an audio component is refused with kNoInterface and *obj left null.
    if (found != kResultOk || component == nullptr)
        return kNoInterface;

    auto* front = new StateCheckingComponent (static_cast<Vst::IComponent*> (component));
    // On success the caller holds the one reference left after release; on failure release deletes
    // the front and with it the inner reference.
    const auto answer = front->queryInterface (iid, obj);
    front->release();
    return answer;
}
