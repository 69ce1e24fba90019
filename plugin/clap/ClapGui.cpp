/*
 * Implements the CLAP gui extension over a ClapEditorFrame that is created on request. create
 * builds the frame and gives it any scale the host set earlier; setParent embeds it in the host's
 * X11 window; sizes pass through the frame in host pixels. A resizable editor takes a new size
 * only when adjustSize would return that same size unchanged. After each call that changes the
 * window, ClapEventLoop::catchUp sends and drains pending X work, so the host sees the change at
 * once.
 */
#include "ClapGui.h"

#include "ClapEventLoop.h"
#include "framework/ui/WindowManagerAtoms.h"

#include <cstring>

namespace ostravel::clap
{
namespace
{
// Scales a display can have; anything else is taken for a host's mistake.
constexpr double smallestScale = 0.25, largestScale = 8.0;

// CLAP sizes are unsigned, so zero and negative sizes go out as 1.
uint32_t toHostPixels (int value) noexcept
{
    return (uint32_t) juce::jmax (1, value);
}

int fromHostPixels (uint32_t value) noexcept
{
    // Host values are clamped to 1..65536, so the int cast cannot overflow: 0 becomes 1 and 100000
    // becomes 65536.
    return (int) juce::jlimit<uint32_t> (1, 1u << 16, value);
}
} // namespace

ClapGui::ClapGui (juce::AudioProcessor& processorToUse, const clap_host_t& hostToUse, const ClapEventLoop& loop)
    : processor (processorToUse), host (hostToUse), eventLoop (loop)
{
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui_t*> (host.get_extension (&host, CLAP_EXT_GUI));
}

ClapGui::~ClapGui()
{
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool isFloating) noexcept
{
    // Only an embedded X11 window is supported.
    return ! isFloating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
}

bool ClapGui::getPreferredApi (const char** api, bool* isFloating) noexcept
{
    if (api == nullptr || isFloating == nullptr)
        return false;

    *api = CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // A second create fails while a frame exists. It also fails when the event loop has neither a
    // host timer nor watched descriptors, since the window would then never get its events.
    if (frame != nullptr || ! isApiSupported (api, isFloating) || ! eventLoop.isDriven() || ! processor.hasEditor())
        return false;

    {
        // The first editor starts JUCE's window system, which must find these atoms.
        const torsel::ScopedWindowManagerAtoms windowManagerAtoms;
        // The lambda captures this. The frame is owned here and reset in destroy, so the callback
        // never outlives the gui.
        frame = std::make_unique<ClapEditorFrame> (processor, [this] (int width, int height) { return askHostToResize (width, height); });
    }

    // hasEditor on the processor does not guarantee createEditorIfNeeded returns one. With no
    // editor the frame is dropped and create fails.
    if (! frame->hasEditor())
    {
        frame.reset();
        return false;
    }

    // A scale from setScale before create is applied now. At 0 the frame keeps to the display's
    // own scale.
    if (hostScale > 0.0)
        frame->setHostScale (hostScale);

    return true;
}

void ClapGui::destroy()
{
    frame.reset();
}

bool ClapGui::setScale (double scale)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (! (scale >= smallestScale && scale <= largestScale))
        return false;

    hostScale = scale;

    if (frame != nullptr)
        frame->setHostScale (scale);

    return true;
}

bool ClapGui::getSize (uint32_t* width, uint32_t* height) const
{
    if (frame == nullptr || width == nullptr || height == nullptr)
        return false;

    const auto size = frame->getHostSize();
    *width = toHostPixels (size.x);
    *height = toHostPixels (size.y);
    return true;
}

bool ClapGui::canResize() const
{
    return frame != nullptr && frame->isResizable();
}

bool ClapGui::getResizeHints (clap_gui_resize_hints_t* hints) const
{
    if (! canResize() || hints == nullptr)
        return false;

    // Both sides of a positive ratio are needed before the host is asked to keep it; a zero part
    // means no fixed ratio.
    const auto ratio = frame->getHostSizeRules().aspectRatioFraction();
    *hints = {};
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = ratio.x > 0 && ratio.y > 0;
    hints->aspect_ratio_width = ratio.x;
    hints->aspect_ratio_height = ratio.y;
    return true;
}

bool ClapGui::adjustSize (uint32_t* width, uint32_t* height) const
{
    if (! canResize() || width == nullptr || height == nullptr)
        return false;

    // Host pixels are clamped into int range first. The frame's size rules decide the nearest size
    // it can take.
    const auto adjusted = frame->getHostSizeRules().adjust (fromHostPixels (*width), fromHostPixels (*height));
    *width = toHostPixels (adjusted.x);
    *height = toHostPixels (adjusted.y);
    return true;
}

bool ClapGui::setSize (uint32_t width, uint32_t height)
{
    if (frame == nullptr)
        return false;

    if (! canResize())
    {
        // A fixed editor only takes its own size.
        const auto size = frame->getHostSize();
        // A fixed-size editor accepts only the size it already has; anything else fails without
        // touching the window.
        return (int) width == size.x && (int) height == size.y;
    }

    // Only a size adjust_size would answer: a host that skips it could break the aspect ratio or
    // make the editor draw beyond its largest scale.
    auto allowedWidth = width, allowedHeight = height;

    // Any change adjustSize would make to either side means the size is refused.
    if (! adjustSize (&allowedWidth, &allowedHeight) || allowedWidth != width || allowedHeight != height)
        return false;

    frame->setHostSize ((int) width, (int) height);
    // The X resize request is sent now rather than at the next timer tick.
    ClapEventLoop::catchUp();
    return true;
}

bool ClapGui::setParent (const clap_window_t* window)
{
    // An x11 id of zero is not a window, so it is refused before embedding.
    if (frame == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0 || window->x11 == 0)
        return false;

    frame->embedInto (window->x11);
    ClapEventLoop::catchUp();
    return true;
}

bool ClapGui::show()
{
    return setShown (true);
}

bool ClapGui::hide()
{
    return setShown (false);
}

bool ClapGui::setShown (bool shouldBeShown)
{
    if (frame == nullptr)
        return false;

    frame->setVisible (shouldBeShown);
    ClapEventLoop::catchUp();
    return true;
}

bool ClapGui::askHostToResize (int width, int height) const
{
    // With no host gui, or no request_resize, this returns false, and the frame sets the editor
    // back to its own size.
    return hostGui != nullptr && hostGui->request_resize != nullptr
        && hostGui->request_resize (&host, toHostPixels (width), toHostPixels (height));
}
} // namespace ostravel::clap
