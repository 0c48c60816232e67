// val_cksum.cpp - the checksum test of one meter line, for dump lines and reply lines.
//
// A line ends in a tail: a separator, four hexadecimal digits and CR (LF follows in the
// dump). The digits are the sum of the character codes before the separator, modulo
// 65,536.
#include "readings/dump.h"

#include <cstdint>

static int hex_digit(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int tail_cksum(const unsigned char *line, int cr)
{
    if (cr < 5)                     // no room for separator and digits
        return 1;
    // The meter always writes four digits: anything else in their place (a blank, a
    // sign, "0x") is a damaged tail, not a shorter number.
    unsigned said = 0;
    for (int i = cr - 4; i < cr; i++) {
        int d = hex_digit(line[i]);
        if (d < 0)
            return 1;
        said = said * 16 + (unsigned)d;
    }
    uint32_t sum = 0;
    for (int i = 0; i < cr - 5; i++)
        sum += line[i];
    return said == (sum & 0xFFFFu) ? 0 : 1;
}

int val_cksum(const char *val_str)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(val_str);

    // The first CR among the first 88 characters. A zero byte ends the text (the dump
    // is zero-terminated), so the search never reads past the received data.
    for (int i = 0; i < 88 && s[i] != 0; i++)
        if (s[i] == '\r')
            return tail_cksum(s, i);
    return 1;
}
