#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

/** Faults that a file write meets, made as real as this machine allows: a nearly full disk is
    a small tmpfs (it needs the right to mount), a short write is the kernel's own under a file
    size limit, and a failing rename or fsync comes from tests/support/FailingFileCalls.c,
    preloaded into the test process. Each is prepared with the data folder, before any file is
    made in it, and strikes only between begin and end. */
namespace testing_faults
{
class FileFault
{
public:
    virtual ~FileFault() = default;

    /** Why the fault cannot be made here; empty when it can. */
    virtual std::string unavailable() const { return {}; }

    /** Strikes the saves that replace the file, from now until end. */
    virtual void begin (const juce::File& file) = 0;
    virtual void end() = 0;
};

/** The data folder on a tmpfs of its own, filled at begin so that it keeps room for all but the
    last page of a file as large as the one to replace: a file of more than a page is cut short
    by the kernel, a smaller one gets no room at all. */
class NearlyFullDisk : public FileFault
{
public:
    explicit NearlyFullDisk (const juce::File& mountPoint)
        : folder (mountPoint)
    {
        folder.createDirectory();

        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0)
            mounted = true;
        else
            refusal = "mounting a tmpfs was refused (" + std::error_code (errno, std::generic_category()).message()
                    + "): run the tests as root to save on a nearly full disk";
    }

    ~NearlyFullDisk() override
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    std::string unavailable() const override { return refusal; }

    void begin (const juce::File& file) override
    {
        const auto pagesLeft = (file.getSize() - 1) / pageSize;
        fillUpLeaving (pagesLeft * pageSize);
    }

    void end() override { filler().deleteFile(); }

private:
    static constexpr juce::int64 pageSize = 4096;

    juce::File filler() const { return folder.getChildFile ("filler"); }

    void fillUpLeaving (juce::int64 bytesLeft) const
    {
        const auto path = filler().getFullPathName();
        const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (descriptor, 0);
        const std::string chunk (16 * pageSize, '\0');
        juce::int64 size = 0;

        for (ssize_t written; (written = ::write (descriptor, chunk.data(), chunk.size())) > 0;)
            size += written;

        EXPECT_EQ (errno, ENOSPC);
        EXPECT_EQ (::ftruncate (descriptor, size - bytesLeft), 0);
        ::close (descriptor);
    }

    const juce::File folder;
    bool mounted = false;
    std::string refusal;
};

/** A limit on the size of the files this process writes: a write across it is cut short, the
    next one fails (EFBIG, its signal ignored). */
class ShortWrite : public FileFault
{
public:
    void begin (const juce::File&) override
    {
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = limit;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
    }

    void end() override
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    static constexpr rlim_t limit = 512;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};

/** Every rename, or every fsync, fails while it strikes. */
class FailingCall : public FileFault
{
public:
    explicit FailingCall (const char* callToFail) : call (callToFail) {}

    std::string unavailable() const override
    {
        if (::dlsym (RTLD_DEFAULT, "ostravelFailingFileCallsLoaded") != nullptr)
            return {};

        return "the library that fails calls is not preloaded (the ctest entry preloads it)";
    }

    void begin (const juce::File&) override { ::setenv ("OSTRAVEL_FAILING_CALL", call, 1); }
    void end() override { ::unsetenv ("OSTRAVEL_FAILING_CALL"); }

private:
    const char* const call;
};

/** A fault that strikes for one scope. */
class Striking
{
public:
    Striking (FileFault& faultToStrike, const juce::File& file) : fault (faultToStrike) { fault.begin (file); }
    ~Striking() { fault.end(); }

private:
    FileFault& fault;

    JUCE_DECLARE_NON_COPYABLE (Striking)
};
} // namespace testing_faults
