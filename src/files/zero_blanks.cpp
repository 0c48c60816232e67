// Zero bytes in records read from a file.
#include "files/files_local.h"

#include <cstring>

void blank_zeros(char *p, long n)
{
    // memchr finds them fast: a file has none, and loading stays as quick as before.
    char *end = p + n;
    while (p < end) {
        char *z = (char *)memchr(p, '\0', (size_t)(end - p));
        if (!z)
            break;
        *z = ' ';
        p = z + 1;
    }
}
