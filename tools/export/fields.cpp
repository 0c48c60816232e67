// A reading's fields, taken from its record and its file's header.
#include "fields.h"

#include "platform/term/term.h"

// Turns the fixed-width code page 437 columns of readings and headers into trimmed UTF-8, and
// UTF-8 into text fit for JSON, CSV or a terminal. The column readers go through cp437_text, or
// cp437_word where leading blanks must go too. The quoting helpers take that result and escape
// only what their format reserves. No state is kept between calls.
const char *units_name(bool mmol)
{
    return mmol ? "mmol/L" : "mg/dL";
}

std::string value_text(const reading &r, bool mmol)
{
    if (r.high || !r.has_value)
        return "";
    if (!mmol)
        return std::to_string(r.value);
    // Tenths written by hand: no locale's decimal point.
    int t = r.value < 0 ? -r.value : r.value;
    // The sign is written apart because t / 10 loses it for small values: -5 gives "-0.5".
    return (r.value < 0 ? "-" : "") + std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// For example 55 tenths: 55 x 18016 + 5000 = 995880, which divides to 99 mg/dL. The long long
// product cannot overflow for any int.
int mmol_tenths_to_mg(int tenths)
{
    // In whole numbers: tenths x 18016 / 10000, halves up.
    return (int)(((long long)tenths * MG_PER_MMOL_1000 + 5000) / 10000);
}

// The first byte carries the length mark and the top bits, each further byte six bits: U+00E9
// becomes C3 A9. The code point is not checked here, so callers must pass a valid one.
static void put_utf8(std::string &out, uint32_t u)
{
    if (u < 0x80) {
        out += (char)u;
    } else if (u < 0x800) {
        out += (char)(0xC0 | u >> 6);
        out += (char)(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += (char)(0xE0 | u >> 12);
        out += (char)(0x80 | (u >> 6 & 0x3F));
        out += (char)(0x80 | (u & 0x3F));
    } else {
        out += (char)(0xF0 | u >> 18);
        out += (char)(0x80 | (u >> 12 & 0x3F));
        out += (char)(0x80 | (u >> 6 & 0x3F));
        out += (char)(0x80 | (u & 0x3F));
    }
}

std::string cp437_text(const char *p, int n)
{
    // A zero byte shows as a blank, so it is trimmed like one.
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        n--;
    std::string out;
    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)p[i];
        if (c >= 0x20 && c < 0x7F)
            out += (char)c;
        else
            put_utf8(out, cp437_to_unicode(c));
    }
    return out;
}

std::string cp437_word(const char *p, int n)
{
    // n is tested before *p, so an all-blank column ends at n = 0 with nothing read past it, and
    // gives "".
    while (n > 0 && (*p == ' ' || *p == '\0'))
        p++, n--;
    return cp437_text(p, n);
}

std::string utf8_clean(const std::string &s)
{
    std::string out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        // A length of 0 marks a byte that cannot start a character: a continuation byte, or F8 and
        // above.
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t u = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        // A sequence cut off by the end of s fails here, before the loop could read past it.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; k++) {
            unsigned char t = (unsigned char)s[i + k];
            ok = (t & 0xC0) == 0x80;
            u = u << 6 | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 AF, for example, decodes to 0x2F, below the least value 0x80 of a two-byte form, and
        // is refused.
        if (ok && (u < least[len] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF))
            ok = false;
        if (ok) {
            out.append(s, i, (size_t)len);
            i += (size_t)len;
        } else {
            // Only the one byte is given up, so a good character right after it survives: C3 41
            // becomes U+FFFD and "A".
            put_utf8(out, 0xFFFD);
            i++;
        }
    }
    return out;
}

std::string weekday_of(const reading &r)
{
    return cp437_text(r.day, REC_DAY_LEN);
}

std::string event_of(const reading &r)
{
    return cp437_text(&r.event, 1);
}

std::string note_of(const reading &r)
{
    return cp437_text(r.note, REC_NOTES_LEN);
}

std::vector<std::string> flags_of(const reading &r)
{
    std::vector<std::string> v;
    // The columns have no zero byte at their end, hence the fixed length of 3.
    for (const char *col : {r.mark, r.inv}) {
        std::string t = cp437_word(col, 3);
        if (!t.empty())
            v.push_back(t);
    }
    return v;
}

std::string term_safe(const std::string &s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = (unsigned char)s[i];
        // C1 controls come as U+0080-U+009F: C2 80 to C2 9F.
        bool c1 = c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] >= 0x80 &&
                  (unsigned char)s[i + 1] <= 0x9F;
        // Steps onto the second byte, so C2 85 shows as \x85 and the C2 is dropped; C2 A9 is no
        // control and passes unchanged.
        if (c1)
            c = (unsigned char)s[++i];
        if (c < 0x20 || c == 0x7F || c1) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string patient_of(const dat_file &f)
{
    return cp437_text(f.hdr + HDR_NAME, HDR_NAME_LEN);
}

std::string serial_of(const dat_file &f)
{
    return cp437_word(f.hdr + HDR_SER_NO, HDR_SER_NO_LEN);
}

std::string chk_of(const dat_file &f, int pos)
{
    return cp437_word(f.hdr + pos, HDR_CHK_LEN);
}

std::string json_string(const std::string &s)
{
    std::string out = "\"";
    // The bytes must be unsigned: as signed char, those of a multi-byte character could be
    // negative and pass for controls below 0x20.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string csv_field(const std::string &s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s) {
        // A quote inside the field is doubled: a"b is written as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}
