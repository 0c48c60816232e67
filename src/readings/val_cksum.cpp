// val_cksum.cpp - the checksum test of one meter line.
//
// A line ends in a tail: a separator, four hexadecimal digits and CR LF. The digits
// are the sum of the character codes before the separator, modulo 65,536.
#include "readings/dump.h"

#include <cstdint>
#include <cstdlib>

int val_cksum(const char *val_str)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(val_str);

    // The first CR among the first 88 characters. A zero byte ends the text (the dump
    // is zero-terminated), so the search never reads past the received data.
    int cr = -1;
    for (int i = 0; i < 88 && s[i] != 0; i++)
        if (s[i] == '\r') {
            cr = i;
            break;
        }
    if (cr < 5)                     // none, or no room for separator and digits
        return 1;

    char digits[5] = { (char)s[cr - 4], (char)s[cr - 3], (char)s[cr - 2], (char)s[cr - 1], 0 };
    unsigned long said = strtoul(digits, nullptr, 16);

    uint32_t sum = 0;
    for (int i = 0; i < cr - 5; i++)
        sum += s[i];
    return said == (sum & 0xFFFFu) ? 0 : 1;
}
