// stat_text.h - writing the MIN, MAX and AVG statistics into the header text.
//
// mg/dL values are whole numbers written left-aligned from a position (165 MIN, 182
// MAX, 199 AVG), with no zero byte left behind. mmol/L values are rounded to three
// decimals and shown as integer digits, a point and the first decimal digit, with the
// point at a position (166 MIN, 183 MAX, 200 AVG); 5.65 shows as 5.6.
#pragma once
#include <cstdint>

constexpr int STAT_MG_MIN = 165, STAT_MG_MAX = 182, STAT_MG_AVG = 199;
constexpr int STAT_MMOL_MIN = 166, STAT_MMOL_MAX = 183, STAT_MMOL_AVG = 200;

// Writes the digits of value into header from pos on, never past position 202.
void put_stat_mg(int pos, long value);
// Writes value with its point at header position point.
void put_stat_mmol(int point, double value);

// The value texts as numbers: leading blanks skipped, then a sign and digits (and for
// mmol/L a point and decimals); reading stops at the first other character or after
// len characters. Done by hand so that the locale's decimal point plays no part.
int    value_mg(const char *text, int len);
double value_mmol(const char *text, int len);
