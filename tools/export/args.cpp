// The command line.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

#include "fields.h"
#include "report/report.h"

// The text is one string literal with static lifetime, so the caller must not free it. Nothing
// derives it from the option table in parse_args: an option added there needs its lines here as
// well.
const char *usage_text(void)
{
    return "Usage: glymark-export [--csv | --json | --nightscout | --summary]\n"
           "                      [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--include-flagged]\n"
           "                      [--utc-offset +HH:MM] [--mgdl | --mmol] [-o FILE]\n"
           "                      FILE.DAT...\n"
           "       glymark-export --report FILE.pdf|.svg|.png [--paper a4 | letter]\n"
           "                      [--page N] [options as above] FILE.DAT...\n"
           "       glymark-export --xlsx FILE.xlsx [options as above] FILE.DAT...\n"
           "Writes the readings of GLYMARK data files, merged into one time-ordered list\n"
           "without duplicates, to standard output or to FILE.\n"
           "\n"
           "  --csv               one row per reading, comma-separated, with a header row\n"
           "                      (the default)\n"
           "  --json              one object: each file's header fields and the readings\n"
           "  --nightscout        Nightscout entries of type mbg (mg/dL), for its API\n"
           "  --summary           a plain-text report per patient and meter\n"
           "  --report FILE       a report to print for the clinic: summary, lows and\n"
           "                      patterns, readings by time of day, over the period, day\n"
           "                      by day, logbook; PDF, or one page as SVG or PNG, by the\n"
           "                      file's extension\n"
           "  --paper a4|letter   the report's paper (default a4)\n"
           "  --page N            the page of an SVG or PNG report (default 1)\n"
           "  --xlsx FILE         a workbook: a sheet of readings, a sheet of the summary\n"
           "  --from YYYY-MM-DD   only readings of that day or later\n"
           "  --to YYYY-MM-DD     only readings of that day or earlier\n"
           "  --days N            only the last N days up to the newest reading's day\n"
           "  --include-flagged   keep the readings marked CHK, CON or INV (left out\n"
           "                      otherwise)\n"
           "  --utc-offset +HH:MM with --nightscout: the meter's clock is that far ahead of\n"
           "                      UTC (default: the local time zone)\n"
           "  --mgdl, --mmol      with --summary or --report: its units (default: the\n"
           "                      file's)\n"
           "  -o, --output FILE   write FILE, replaced only once the new one is complete\n"
           "  -h, --help          show this help and exit\n"
           "  -V, --version       show the version and exit\n"
           "\n"
           "Exit status: 0 done; 1 a file could not be read in full (the rest is written;\n"
           "nothing is when no file could be read) or the output could not be written;\n"
           "2 bad usage.\n";
}

const char *version_text(void)
{
    // GLYMARK_VERSION has to be a macro that expands to a string literal, because the three pieces
    // are joined at compile time.
    return "glymark-export " GLYMARK_VERSION "\n";     // the project's one version
}

// "YYYY-MM-DD", a real day, as the key of its first second (or, with last, its last).
static bool date_key(const char *s, bool last, char *key)
{
    // The length is tested first, so the fixed positions read here and below all lie inside the
    // string.
    if (strlen(s) != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    // Dropping the dashes leaves eight digits, and the rest of the array is zero. "2024-02-29"
    // becomes "20240229".
    char k[15] = {s[0], s[1], s[2], s[3], s[5], s[6], s[8], s[9]};
    // Seven bytes are six digits of time and the closing NUL, which fills the 15 bytes exactly:
    // "20240229235959" with last, "20240229000000" without.
    memcpy(k + 8, last ? "235959" : "000000", 7);
    key_parts p = parts_of(k);
    // The month is checked before days_in_month is asked, so that function gets only 1 to 12 from
    // here.
    if (p.mo < 1 || p.mo > 12 || p.d < 1 || p.d > days_in_month(p.y, p.mo))
        return false;
    // The caller's buffer must hold 15 bytes. It is written only once the date has passed, so a
    // refused date leaves it as it was.
    memcpy(key, k, 15);
    return true;
}

// "+HH:MM" or "-HH:MM", at most 18 hours, in minutes.
static bool offset_of(const char *s, int *minutes)
{
    if (strlen(s) != 6 || (s[0] != '+' && s[0] != '-') || s[3] != ':')
        return false;
    for (int i : {1, 2, 4, 5})
        if (s[i] < '0' || s[i] > '9')
            return false;
    // The sign is kept out of both numbers and applied to the whole sum afterwards, so "-03:30"
    // gives -210 and not -150.
    int h = (s[1] - '0') * 10 + s[2] - '0', m = (s[4] - '0') * 10 + s[5] - '0';
    // Hours need no limit of their own, since the total covers them: "+18:00" is 1080 minutes and
    // passes, "+18:01" is refused.
    if (m > 59 || h * 60 + m > 18 * 60)
        return false;
    *minutes = (s[0] == '-' ? -1 : 1) * (h * 60 + m);
    return true;
}

// The option getopt_long has just refused: a short one by its letter (it may stand in
// a group such as -xV), a long one as written.
static std::string option_named(char **argv)
{
    // getopt_long leaves the letter of a refused short option in optopt. Options with only a long
    // name have values from 256 up in parse_args and an unknown long option leaves 0, so neither
    // is taken for a letter here.
    if (optopt > 0 && optopt < 128)
        return std::string("-") + (char)optopt;
    // The scan has already moved past the refused long option, so it is the argument just before
    // optind.
    std::string arg = argv[optind - 1];
    // Without a '=' find returns npos and the whole argument stays; "--bogus=5" is cut to
    // "--bogus".
    return arg.substr(0, arg.find('='));
}

// Why getopt_long refused the option just read: a long option given a value it takes
// none of, an abbreviation of several, or one it does not know.
static std::string refused_option(char **argv, const option *longs)
{
    std::string name = option_named(argv);
    // A name with a single dash came from optopt; abbreviations exist only for long options, so
    // there is nothing more to look up.
    if (name.rfind("--", 0) != 0)
        return "unknown option '" + name + "'";
    std::string word = name.substr(2);
    std::vector<std::string> fits;
    // Repeats getopt_long's own prefix matching, because its return value does not tell the
    // reasons for a refusal apart. The row with a null name ends the walk.
    for (const option *l = longs; l->name; l++) {
        if (strncmp(l->name, word.c_str(), word.size()) != 0)
            continue;
        if (strlen(l->name) == word.size()) {       // the whole name: that one alone
            fits.assign(1, l->name);
            break;
        }
        fits.push_back(l->name);
    }
    // "--pa" fits two rows and is reported as ambiguous (--paper, --page), in table order.
    if (fits.size() > 1) {
        std::string all;
        for (const std::string &f : fits)
            all += (all.empty() ? "--" : ", --") + f;
        return "option '" + name + "' is ambiguous (" + all + ")";
    }
    // One fit and a value attached means the option was recognised but takes none: "--js=1" is
    // answered with the full name, --json.
    if (fits.size() == 1 && strchr(argv[optind - 1], '='))
        return "option '--" + fits[0] + "' takes no value";
    return "unknown option '" + name + "'";
}

// Works in two passes: the loop checks each option's own value, then the tests after it check how
// the options go together, so their order on the command line does not matter. Returns EXIT_DONE,
// or EXIT_USAGE with the reason in *err; *o is then only partly filled. The scan state lives in
// getopt's globals, so two calls must not overlap.
int parse_args(int argc, char **argv, export_opts *o, std::string *err)
{
    // Numbering from 256 keeps these values clear of the characters that getopt_long returns for
    // short options, ':' and '?'.
    enum { CSV = 256, JSON, NIGHTSCOUT, SUMMARY, FROM, TO, FLAGGED, OFFSET, MGDL, MMOL,
           REPORT, XLSX, PAPER, PAGE, DAYS };
    static const option longs[] = {
        {"csv", no_argument, nullptr, CSV},
        {"json", no_argument, nullptr, JSON},
        {"nightscout", no_argument, nullptr, NIGHTSCOUT},
        {"summary", no_argument, nullptr, SUMMARY},
        {"from", required_argument, nullptr, FROM},
        {"to", required_argument, nullptr, TO},
        {"include-flagged", no_argument, nullptr, FLAGGED},
        {"utc-offset", required_argument, nullptr, OFFSET},
        {"mgdl", no_argument, nullptr, MGDL},
        {"mmol", no_argument, nullptr, MMOL},
        {"report", required_argument, nullptr, REPORT},
        {"xlsx", required_argument, nullptr, XLSX},
        {"paper", required_argument, nullptr, PAPER},
        {"page", required_argument, nullptr, PAGE},
        {"days", required_argument, nullptr, DAYS},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    *o = export_opts();
    std::string see = "; see glymark-export --help";
    // These count how often a format or a unit was named. The value in *o alone cannot tell a
    // default from an explicit choice.
    int formats = 0, units = 0;
    const char *file_of_format = nullptr;   // --report or --xlsx FILE
    bool paper = false;
    opterr = 0;                     // our own messages
    optind = 0;                     // a fresh scan (glibc) each call
    int c;
    // The leading ':' makes a missing value come back as ':' instead of '?', so the two cases
    // below can give different messages.
    while ((c = getopt_long(argc, argv, ":o:hV", longs, nullptr)) != -1) {
        switch (c) {
        case CSV: case JSON: case NIGHTSCOUT: case SUMMARY: case REPORT: case XLSX: {
            int f = c == CSV ? FMT_CSV : c == JSON ? FMT_JSON
                  : c == NIGHTSCOUT ? FMT_NIGHTSCOUT : c == SUMMARY ? FMT_SUMMARY
                  : c == REPORT ? FMT_REPORT : FMT_XLSX;
            // The first format named always passes, as the count is still 0. Naming the same one
            // again is accepted, so "--csv --csv" is fine and "--csv --json" is not.
            if (formats++ && f != o->format) {
                *err = f >= FMT_REPORT || o->format >= FMT_REPORT
                           ? "choose one of --csv, --json, --nightscout, --summary, --report "
                             "and --xlsx"
                           : "choose one of --csv, --json, --nightscout and --summary";
                return EXIT_USAGE;
            }
            o->format = f;
            // Counts on the formats that name their own file being numbered from FMT_REPORT up,
            // after the text formats. A new text format must get a lower number.
            if (f >= FMT_REPORT) {
                if (!optarg[0]) {
                    *err = std::string(c == REPORT ? "--report" : "--xlsx") +
                           " needs a file name" + see;
                    return EXIT_USAGE;
                }
                // Held back until the scan is over, so that a -o before or after it can still be
                // noticed. When --report is repeated, the last file counts.
                file_of_format = optarg;
            }
            break;
        }
        case PAPER:
            if (strcmp(optarg, "a4") != 0 && strcmp(optarg, "letter") != 0) {
                *err = std::string("--paper wants a4 or letter, not '") + optarg + "'";
                return EXIT_USAGE;
            }
            o->paper = strcmp(optarg, "a4") == 0 ? PAPER_A4 : PAPER_LETTER;
            paper = true;
            break;
        case PAGE: {
            char *end;
            errno = 0;
            long n = strtol(optarg, &end, 10);
            // strtol accepts an empty string as 0 with end at its NUL, hence the separate test.
            // *end catches trailing text such as "3x", errno a number too large for long, and the
            // upper bound keeps the cast to int exact.
            if (!optarg[0] || *end || errno || n < 1 || n > 100000) {
                *err = std::string("--page wants a page number from 1, not '") + optarg + "'";
                return EXIT_USAGE;
            }
            o->page = (int)n;
            break;
        }
        case DAYS: {
            char *end;
            errno = 0;
            long n = strtol(optarg, &end, 10);
            if (!optarg[0] || *end || errno || n < 1 || n > 1000000) {
                *err = std::string("--days wants a number of days from 1, not '") + optarg + "'";
                return EXIT_USAGE;
            }
            o->days = (int)n;
            break;
        }
        case FROM: case TO:
            // --from takes the first second of its day and --to the last, so the same date given
            // to both spans that whole day.
            if (!date_key(optarg, c == TO, c == FROM ? o->from : o->to)) {
                *err = std::string(c == FROM ? "--from" : "--to") + " wants a date as " +
                       "YYYY-MM-DD, not '" + optarg + "'";
                return EXIT_USAGE;
            }
            break;
        case FLAGGED:
            o->include_flagged = true;
            break;
        case OFFSET:
            if (!offset_of(optarg, &o->utc_offset)) {
                *err = std::string("--utc-offset wants +HH:MM or -HH:MM, not '") + optarg + "'";
                return EXIT_USAGE;
            }
            // A flag of its own is needed because "+00:00" is a valid offset and gives 0 minutes.
            o->utc_offset_set = true;
            break;
        case MGDL: case MMOL: {
            int u = c == MGDL ? UNITS_MGDL : UNITS_MMOL;
            if (units++ && u != o->units) {
                *err = "choose one of --mgdl and --mmol";
                return EXIT_USAGE;
            }
            o->units = u;
            break;
        }
        case 'o':
            if (!optarg[0]) {
                *err = "option '-o' needs a file name" + see;
                return EXIT_USAGE;
            }
            // The pointer goes into argv and is not copied, so argv must outlive *o.
            o->out_path = optarg;
            break;
        case 'h':
            o->help = true;
            break;
        case 'V':
            o->version = true;
            break;
        case ':':
            *err = "option '" + option_named(argv) + "' needs a value" + see;
            return EXIT_USAGE;
        default:
            *err = refused_option(argv, longs) + see;
            return EXIT_USAGE;
        }
    }
    // Help and version win over the checks below, so "--help" needs no data file. A bad option
    // anywhere in the scan has already returned EXIT_USAGE, even after --help.
    if (o->help || o->version)
        return EXIT_DONE;
    // glibc moves the operands behind the options while it scans, so file names may stand between
    // options and still start at optind here; with POSIXLY_CORRECT set, the scan stops at the
    // first of them.
    for (int i = optind; i < argc; i++)
        o->files.push_back(argv[i]);
    if (o->files.empty()) {
        *err = "no data file given" + see;
        return EXIT_USAGE;
    }
    // Both keys are 14 digits from year down to second, so string order is time order. An empty
    // key means the option was not given.
    if (o->from[0] && o->to[0] && strcmp(o->from, o->to) > 0) {
        *err = "--from " + iso_date(o->from) + " is after --to " + iso_date(o->to);
        return EXIT_USAGE;
    }
    if (o->days && o->from[0]) {
        *err = "choose one of --from and --days";
        return EXIT_USAGE;
    }
    if (o->utc_offset_set && o->format != FMT_NIGHTSCOUT) {
        *err = "--utc-offset goes with --nightscout";
        return EXIT_USAGE;
    }
    if (units && o->format != FMT_SUMMARY && o->format != FMT_REPORT) {
        *err = "--mgdl and --mmol go with --summary and --report";
        return EXIT_USAGE;
    }
    if (file_of_format) {
        const char *what = o->format == FMT_REPORT ? "--report" : "--xlsx";
        // Must come before out_path is overwritten below, since a non-null pointer here can only
        // be from -o.
        if (o->out_path) {
            *err = std::string(what) + " names its own file; -o goes with the text formats";
            return EXIT_USAGE;
        }
        o->out_path = file_of_format;
        if (o->format == FMT_REPORT && report_kind(file_of_format) < 0) {
            *err = std::string("--report writes a .pdf, .svg or .png file, not '") +
                   file_of_format + "'";
            return EXIT_USAGE;
        }
    }
    // An accepted page is at least 1, so 0 stands for no --page; paper has its own flag because a4
    // may be given explicitly.
    if ((paper || o->page) && o->format != FMT_REPORT) {
        *err = std::string(paper ? "--paper" : "--page") + " goes with --report";
        return EXIT_USAGE;
    }
    // The test above has left only reports with a page here, so out_path already holds the
    // report's file name.
    if (o->page && report_kind(o->out_path) == REPORT_PDF) {
        *err = "--page goes with an SVG or PNG report; a PDF holds every page";
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}
