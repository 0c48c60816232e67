// What kind of file an open handle is.
#include "platform/dos/dosfile.h"

#include <sys/stat.h>

int dos_is_file(int h)
{
    struct stat st;
    return fstat(h, &st) == 0 && S_ISREG(st.st_mode);
}
