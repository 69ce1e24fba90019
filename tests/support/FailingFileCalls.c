/* Preloaded into a test process: while OSTRAVEL_FAILING_CALL names "rename" or "fsync", every
   such call fails with EIO (as on a disk that errs), for the tests of file writes that must
   then leave the old file whole. A test finds out whether it runs with this library through
   ostravelFailingFileCallsLoaded. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

static int failing (const char* call)
{
    const char* named = getenv ("OSTRAVEL_FAILING_CALL");

    if (named == NULL || strcmp (named, call) != 0)
        return 0;

    errno = EIO;
    return 1;
}

int ostravelFailingFileCallsLoaded (void)
{
    return 1;
}

int rename (const char* from, const char* to)
{
    int (*realRename) (const char*, const char*) = (int (*) (const char*, const char*)) dlsym (RTLD_NEXT, "rename");
    return failing ("rename") ? -1 : realRename (from, to);
}

int fsync (int descriptor)
{
    int (*realFsync) (int) = (int (*) (int)) dlsym (RTLD_NEXT, "fsync");
    return failing ("fsync") ? -1 : realFsync (descriptor);
}
