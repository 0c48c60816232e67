// mschar.h - the program's own key-or-mouse wait.
#pragma once

// Waits for one key or click, ignoring keys typed before the call; left button alone
// gives Enter, right alone Escape, a key wins over a held button. Returns 0 for Escape
// or the right button, else the character (the scan code for extended keys).
unsigned char mschar(void);
