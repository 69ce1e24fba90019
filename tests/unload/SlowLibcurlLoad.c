/* Preloaded into a test host: makes every load of libcurl slow, and tells the test when a
   load has begun (SLOW_LIBCURL_STARTED names a file it creates before waiting) and when one
   has loaded (SLOW_LIBCURL_LOADED, created after a load that succeeded). The wait, in
   milliseconds, is SLOW_LIBCURL_DELAY_MS. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void createMarker (const char* variable)
{
    const char* path = getenv (variable);

    if (path != NULL)
        close (open (path, O_WRONLY | O_CREAT, 0644));
}

static void waitForTheDelay (void)
{
    const char* text = getenv ("SLOW_LIBCURL_DELAY_MS");
    const long milliseconds = text != NULL ? atol (text) : 0;
    struct timespec delay = { milliseconds / 1000, (milliseconds % 1000) * 1000000L };

    while (nanosleep (&delay, &delay) != 0 && errno == EINTR)
    {
    }
}

void* dlopen (const char* file, int mode)
{
    void* (*realDlopen) (const char*, int) = (void* (*) (const char*, int)) dlsym (RTLD_NEXT, "dlopen");

    if (file == NULL || strstr (file, "libcurl") == NULL)
        return realDlopen (file, mode);

    createMarker ("SLOW_LIBCURL_STARTED");
    waitForTheDelay();

    void* handle = realDlopen (file, mode);

    if (handle != NULL)
        createMarker ("SLOW_LIBCURL_LOADED");

    return handle;
}
