// What the terminal answered to the graphics queries, and what GLYMARK_GRAPHICS asks for.
#include <cstring>

#include "platform/graphics/adapt.h"

// The kitty query first (a terminal without kitty graphics ignores it), the sixel
// geometry read, then Primary Device Attributes.
#define Q_KITTY "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\"
#define Q_GEO "\033[?2;1;0S"
#define Q_DA "\033[c"
const char GR_QUERY[] = Q_KITTY Q_GEO Q_DA;
const char *const GR_QUERIES[3] = { Q_KITTY, Q_GEO, Q_DA };

GrAdapter gr_forced(const char *env, bool *forced, char *path, size_t cap)
{
    *forced = false;
    if (cap) path[0] = 0;
    if (!env) return GR_NONE;
    if (strcmp(env, "none") == 0) {
        *forced = true;
        return GR_NONE;
    }
    for (const GrAdapterOps *a : GR_ADAPTERS) {
        size_t n = strlen(a->name);
        if (strncmp(env, a->name, n) != 0) continue;
        if (!a->takes_arg && env[n] == 0) {
            *forced = true;
            return (GrAdapter)a->driver;
        }
        // NAME:ARG; an empty or over-long argument is no choice at all.
        const char *arg = env + n + 1;
        if (a->takes_arg && env[n] == ':' && *arg && strlen(arg) < cap) {
            strcpy(path, arg);
            *forced = true;
            return (GrAdapter)a->driver;
        }
    }
    return GR_NONE;
}

namespace {

// Length of a string sequence (ESC _, ESC P, ESC ]) at b up to and with its ST
// (ESC \ or BEL); *ended false when it has none: it then runs to the next ESC that
// starts something else, or to the end of the buffer.
int string_len(const char *b, int n, bool *ended)
{
    *ended = true;
    for (int i = 2; i < n; i++) {
        if (b[i] == '\a') return i + 1;
        if (b[i] == '\033') {
            if (i + 1 < n && b[i + 1] == '\\') return i + 2;
            *ended = false;
            return i;
        }
    }
    *ended = false;
    return n;
}

// A private CSI answer "ESC [ ? p1 ; p2 ... final": its numbers and final byte.
struct Csi { int len; char fin; int p[16]; int np; };

bool read_csi(const char *b, int n, Csi *c)
{
    c->np = 0;
    c->fin = 0;
    int cur = -1;
    for (int i = 3; i < n; i++) {
        char ch = b[i];
        if (ch >= '0' && ch <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (ch - '0');
            if (cur > 100000) cur = 100000;
        } else if (ch == ';') {
            if (c->np < 16) c->p[c->np++] = cur < 0 ? 0 : cur;
            cur = -1;
        } else if (ch >= 0x40 && ch <= 0x7E) {
            if (cur >= 0 && c->np < 16) c->p[c->np++] = cur;
            c->fin = ch;
            c->len = i + 1;
            return true;
        } else {
            c->len = i;                  // broken off
            return false;
        }
    }
    c->len = n;
    return false;
}

}   // namespace

void gr_parse_answers(const char *buf, int n, GrAnswers *round0, GrAnswers *round1,
                      char *keys, int *nkeys)
{
    int nk = 0;
    auto key = [&](int from, int len) {
        if (keys)
            for (int k = 0; k < len; k++) keys[nk + k] = buf[from + k];
        nk += len;
    };
    GrAnswers *rounds[2] = { round0, round1 };
    for (GrAnswers *r : rounds)
        if (r) *r = GrAnswers{};
    int round = 0;
    int i = 0;
    while (i < n) {
        if (buf[i] != '\033' || i + 1 >= n) {
            key(i, 1);                   // a key typed meanwhile
            i++;
            continue;
        }
        GrAnswers *a = round < 2 ? rounds[round] : nullptr;
        const char *b = buf + i;
        int left = n - i;
        if (b[1] == '[' && left > 2 && b[2] == '?') {
            Csi c;
            bool whole = read_csi(b, left, &c);
            if (whole && c.fin == 'c') {
                if (a) {
                    a->da = true;
                    // The first number is the terminal's class; the features follow.
                    for (int k = 1; k < c.np; k++)
                        if (c.p[k] == 4) a->sixel = true;
                }
                round++;
            } else if (whole && c.fin == 'S' && c.np >= 4 && c.p[0] == 2) {
                if (a && c.p[1] == 0) {  // status 0: the geometry follows
                    a->geo_w = c.p[2];
                    a->geo_h = c.p[3];
                }
            }
            i += c.len > 0 ? c.len : 1;
        } else if (b[1] == '_' || b[1] == 'P' || b[1] == ']') {
            bool ended;
            int len = string_len(b, left, &ended);
            // Kitty: "ESC _ G i=31 ; OK ESC \" (an error names itself instead of OK);
            // an answer without its end is no answer.
            if (b[1] == '_' && a && ended && len > 3 && b[2] == 'G') {
                const char *semi = (const char *)memchr(b, ';', (size_t)len);
                if (semi && semi + 2 < b + len && semi[1] == 'O' && semi[2] == 'K'
                    && memmem(b, (size_t)(semi - b), "i=31", 4))
                    a->kitty = true;
            }
            i += len;
        } else {
            key(i, 1);                   // a key's sequence: kept whole, byte by byte
            i++;
        }
    }
    if (nkeys) *nkeys = nk;
}

int gr_count_da(const char *buf, int n)
{
    int count = 0;
    for (int i = 0; i + 2 < n; i++) {
        if (buf[i] != '\033' || buf[i + 1] != '[' || buf[i + 2] != '?') continue;
        Csi c;
        if (read_csi(buf + i, n - i, &c) && c.fin == 'c') count++;
    }
    return count;
}
