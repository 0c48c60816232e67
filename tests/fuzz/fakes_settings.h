// fakes_settings.h - the scripts that answer the settings screen in its fuzz build.
#pragma once
#include <cstddef>
#include <cstdint>

// Menu and list choices (one byte each) and meter replies (control, length, bytes).
void fake_script(const uint8_t *choices, size_t cn, const uint8_t *replies, size_t rn);
extern int fake_commands;             // commands sent since fake_script
int fake_depth(void);                 // windows open
void fake_reset_kit(void);
