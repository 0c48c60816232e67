// Find-first / find-next on the current directory, as DOS searches with attribute 0:
// regular files only (no directories), names matched without regard to case, and only
// names DOS itself could hold (8.3), in the order the directory gives them.
#include "platform/dos/dosfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// One part of a DOS pattern against one part of a name: '*' matches the rest, '?' any
// one character, everything else itself without regard to case.
static bool part_match(const char *pat, size_t plen, const char *s, size_t slen)
{
    size_t i = 0;
    for (; i < plen; i++) {
        if (pat[i] == '*')
            return true;
        if (i >= slen)
            return false;
        if (pat[i] != '?' && toupper((unsigned char)pat[i]) != toupper((unsigned char)s[i]))
            return false;
    }
    return i == slen;
}

static bool name_match(const char *pattern, const char *name)
{
    const char *pd = strchr(pattern, '.'), *nd = strchr(name, '.');
    size_t pb = pd ? (size_t)(pd - pattern) : strlen(pattern);
    size_t nb = nd ? (size_t)(nd - name) : strlen(name);
    const char *pe = pd ? pd + 1 : "", *ne = nd ? nd + 1 : "";
    return part_match(pattern, pb, name, nb) && part_match(pe, strlen(pe), ne, strlen(ne));
}

static bool is_regular(DIR *d, const dirent *e)
{
    if (e->d_type == DT_REG)
        return true;
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
        return false;
    struct stat st;                          // a link counts as what it points to
    return fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// One search at a time, as DOS keeps one in its transfer area: a new find-first ends
// the one before, so a search left unfinished (a full list) leaks nothing.
struct find_state {
    DIR *d;
    char pattern[13];
};
static find_state search;

static int next_match(dos_find *f)
{
    find_state *s = (find_state *)f->dir;
    if (!s || !s->d) {
        dos_errno = ENOENT;
        return -1;
    }
    while (dirent *e = readdir(s->d)) {
        if (strlen(e->d_name) > 12 || !dos_name_83(e->d_name) ||
            !name_match(s->pattern, e->d_name) || !is_regular(s->d, e))
            continue;
        strcpy(f->name, e->d_name);
        return 0;
    }
    // The search is over: release it, as DOS forgets a finished search.
    closedir(s->d);
    s->d = nullptr;
    f->dir = nullptr;
    dos_errno = ENOENT;
    return -1;
}

int dos_findfirst(const char *pattern, dos_find *f)
{
    f->dir = nullptr;
    f->name[0] = '\0';
    size_t one = 0;
    int e = dos_fault ? dos_fault(DF_FIND, &one) : 0;
    if (e || strlen(pattern) >= sizeof find_state::pattern) {
        dos_errno = e ? e : EINVAL;
        return -1;
    }
    if (search.d)
        closedir(search.d);
    search.d = opendir(".");
    if (!search.d) {
        dos_errno = errno;
        return -1;
    }
    strcpy(search.pattern, pattern);
    f->dir = &search;
    return next_match(f);
}

int dos_findnext(dos_find *f)
{
    return next_match(f);
}
