// Opening an existing data file, for reading or for overwriting.
#include "files/files_local.h"

#include <cerrno>

#include "platform/dos/dosfile.h"

int open_data(const char *name, bool trunc)
{
    int h = trunc ? dos_open_trunc(name) : dos_open(name, 1);
    if (h <= 0)
        return -1;
    // The name was listed or asked about as a file, but it may stand for a FIFO or a
    // device by now: reading one would wait for ever, writing one would send the data
    // elsewhere. Only a regular file is a data file.
    if (!dos_is_file(h)) {
        dos_close(h);
        dos_errno = EINVAL;
        return -1;
    }
    return h;
}
