// Zero bytes in records read from a file.
#include "files/files_local.h"

void blank_zeros(char *p, long n)
{
    for (long i = 0; i < n; i++)
        if (p[i] == '\0')
            p[i] = ' ';
}
