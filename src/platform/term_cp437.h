// term_cp437.h - code page 437 characters as Unicode, both ways.
#pragma once
#include <cstdint>

// The Unicode code point that shows CP437 character c (0 shows as a blank; 1-31 and
// 127 are the PC's glyphs for them, box drawing comes from the U+2500 block).
uint32_t cp437_to_unicode(unsigned char c);

// The CP437 character for a code point, or -1 when the code page has none.
int unicode_to_cp437(uint32_t u);
