#pragma once

#include <pluginterfaces/base/funknown.h>

#include <atomic>

/** Reference counting and queryInterface for our own objects behind one VST3 interface; an
    object starts with one reference and deletes itself when the last one is released. */
template <typename Interface>
class RefCounted : public Interface
{
public:
    virtual ~RefCounted() = default;

    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto remaining = --references;

        if (remaining == 0)
            delete this;

        return remaining;
    }

protected:
    /** Hands out this object when `wanted` is `ownIid` or FUnknown. */
    Steinberg::tresult answer (const Steinberg::TUID wanted, void** obj, const Steinberg::FUID& ownIid)
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;

        if (Steinberg::FUnknownPrivate::iidEqual (wanted, ownIid)
            || Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown::iid))
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

private:
    std::atomic<Steinberg::uint32> references { 1 };
};
