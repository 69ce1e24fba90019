#include "GraphicsUpdateQueue.h"

namespace
{
// How often a waiting request looks whether the image thread has ended.
constexpr int pollIntervalMs = 20;
} // namespace

GraphicsUpdateQueue::~GraphicsUpdateQueue()
{
    stopTimer();
}

void GraphicsUpdateQueue::request (const std::shared_ptr<SharedData>& images, float brightness, float contrast,
                                   juce::Component& requester, std::function<void()> onTinted)
{
    // Waiters of an image set that is gone belong to windows that are gone as well.
    if (target.lock() != images)
    {
        waiters.clear();
        passRunning = false;
        target = images;
    }

    wantedBrightness = brightness;
    wantedContrast = contrast;

    waiters.erase (std::remove_if (waiters.begin(), waiters.end(),
                                   [&requester] (const Waiter& w) { return w.requester == &requester || w.requester == nullptr; }),
                   waiters.end());
    waiters.push_back ({ &requester, std::move (onTinted) });

    passWanted = true;
    startPassWhenFree();
}

void GraphicsUpdateQueue::startPassWhenFree()
{
    const auto images = target.lock();

    if (images == nullptr)
    {
        waiters.clear();
        passWanted = passRunning = false;
    }
    else
    {
        // The completion runs before the thread ends; a thread that has ended without it had
        // its callback replaced by a pass started elsewhere.
        if (passRunning && ! images->isThreadRunning())
        {
            passRunning = false;
            passWanted = true;
        }

        // The image thread is started only while it is not running, or the request is lost.
        if (passWanted && ! passRunning && ! images->isThreadRunning())
        {
            passWanted = false;
            passRunning = true;
            images->updateImages (wantedBrightness, wantedContrast,
                                  [queue = juce::WeakReference<GraphicsUpdateQueue> (this)]
                                  {
                                      // The message manager is locked here, so the queue
                                      // cannot be deleted meanwhile.
                                      if (auto* alive = queue.get())
                                          alive->passCompleted();
                                  });
        }
    }

    if (passWanted || passRunning)
        startTimer (pollIntervalMs);
    else
        stopTimer();
}

void GraphicsUpdateQueue::passCompleted()
{
    passRunning = false;

    // A newer tint was asked for meanwhile: everybody waits for the pass that applies it.
    if (passWanted)
        return;

    const auto served = std::move (waiters);
    waiters.clear();

    for (const auto& waiter : served)
        if (waiter.requester != nullptr)
            waiter.onTinted();
}
