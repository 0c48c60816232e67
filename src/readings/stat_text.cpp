// stat_text.cpp - the statistics as header text, and value texts as numbers.
#include "readings/stat_text.h"

#include <cmath>
#include <cstdio>

#include "readings/table.h"

void put_stat_mg(int pos, long value)
{
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%ld", value);
    // The statistics line ends at STAT_LINE_END (CR LF follow); a longer number is cut
    // there rather than overwrite the line end.
    for (int i = 0; i < n && pos + i <= STAT_LINE_END; i++)
        header[pos + i] = digits[i];
}

void put_stat_mmol(int point, double value)
{
    // Only a value that can come from a 5-character text is written; anything else
    // (which no value text yields) leaves the field as it is.
    if (!(std::fabs(value) < 100000.0))
        return;
    long long thousandths = std::llround(std::fabs(value) * 1000.0);
    long long whole = thousandths / 1000;
    int first_decimal = (int)(thousandths / 100 % 10);

    char digits[24];
    int n = 0;
    if (whole > 0)                      // a value below 1 has no integer digit
        n = snprintf(digits, sizeof digits, "%lld", whole);
    int start = point - n;
    for (int i = 0; i < n; i++)
        header[start + i] = digits[i];
    if (value < 0 && thousandths > 0)
        header[start - 1] = '-';
    header[point] = '.';
    header[point + 1] = (char)('0' + first_decimal);
}

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips leading white space and a sign, as the number conversions do; true for '-'.
static bool number_start(const char *text, int len, int &i)
{
    i = 0;
    while (i < len && is_space(text[i]))
        i++;
    bool neg = false;
    if (i < len && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    return neg;
}

int value_mg(const char *text, int len)
{
    int i;
    bool neg = number_start(text, len, i);
    int v = 0;
    while (i < len && text[i] >= '0' && text[i] <= '9' && v < 100000)
        v = v * 10 + (text[i++] - '0');
    return neg ? -v : v;
}

double value_mmol(const char *text, int len)
{
    int i;
    bool neg = number_start(text, len, i);
    // Digits gathered as a whole number and scaled once, so "6.3" is the double 6.3.
    long long mant = 0;
    double scale = 1.0;
    while (i < len && text[i] >= '0' && text[i] <= '9' && mant < 100000000)
        mant = mant * 10 + (text[i++] - '0');
    if (i < len && text[i] == '.') {
        i++;
        while (i < len && text[i] >= '0' && text[i] <= '9' && mant < 100000000) {
            mant = mant * 10 + (text[i++] - '0');
            scale *= 10.0;
        }
    }
    double v = (double)mant / scale;
    return neg ? -v : v;
}
