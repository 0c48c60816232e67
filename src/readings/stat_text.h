// stat_text.h - writing the MIN, MAX and AVG statistics into the header text.
//
// mg/dL values are whole numbers written left-aligned from a position (STAT_MG_MIN,
// _MAX, _AVG of layout.h), with no zero byte left behind. mmol/L values are rounded to
// three decimals and shown as integer digits, a point and the first decimal digit, with
// the point at a position (STAT_MMOL_MIN, _MAX, _AVG); 5.65 shows as 5.6.
#pragma once
#include <cstdint>

#include "readings/layout.h"

// What a value text beginning with "H" (above the meter's range) counts as.
constexpr int HI_MG = 600;
constexpr double HI_MMOL = 33.3;

// Writes the digits of value into header from pos on, never past STAT_LINE_END.
// Sets only those header characters.
void put_stat_mg(int pos, long value);
// Writes value with its point at header position point; sets only those characters.
void put_stat_mmol(int point, double value);

// The value texts as numbers: leading blanks skipped, then a sign and digits (and for
// mmol/L a point and decimals); reading stops at the first other character or after
// len characters. Done by hand so that the locale's decimal point plays no part. They
// set no global.
int    value_mg(const char *text, int len);
double value_mmol(const char *text, int len);
