#pragma once

#include "ClapEditorFrame.h"

#include <clap/ext/gui.h>
#include <clap/host.h>

#include <memory>

namespace ostravel::clap
{
class ClapEventLoop;

/** The clap.gui extension of one plug-in instance: the processor's editor, embedded in the
    host's X11 window. Each function answers the CLAP call of the same name, on the host's main
    thread. Sizes are the host's physical pixels. */
class ClapGui
{
public:
    ClapGui (juce::AudioProcessor& processor, const clap_host_t& host, const ClapEventLoop& eventLoop);
    ~ClapGui();

    static bool isApiSupported (const char* api, bool isFloating) noexcept;
    static bool getPreferredApi (const char** api, bool* isFloating) noexcept;

    /** Refuses floating windows, other window systems, a second editor and a host that would
        leave the editor without events (neither timers nor file descriptors). */
    bool create (const char* api, bool isFloating);
    void destroy();

    bool setScale (double scale);
    bool getSize (uint32_t* width, uint32_t* height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t* hints) const;
    bool adjustSize (uint32_t* width, uint32_t* height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t* window);
    bool show();
    bool hide();

private:
    bool setShown (bool shouldBeShown);
    bool askHostToResize (int width, int height) const;

    juce::AudioProcessor& processor;
    const clap_host_t& host;
    const ClapEventLoop& eventLoop;
    const clap_host_gui_t* hostGui = nullptr;
    double hostScale = 0.0;
    std::unique_ptr<ClapEditorFrame> frame;

    JUCE_DECLARE_NON_COPYABLE (ClapGui)
};
} // namespace ostravel::clap
