// glymark-export's command line, its exit codes and messages, and the output written in
// place of a file whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "export_fixture.h"

namespace {

// Tests glymark-export at three levels: parse_args on argument vectors, write_output on paths, and
// whole command lines through the fixture's run(). A run parses, reads the files, selects the
// readings and makes the text; when parsing fails it returns EXIT_USAGE with the error as its
// single note, before a data file is read. The tests use relative names in the temporary
// directory, so entries() shows whatever a call created or left behind.
class ExportCli : public ExportTest {};

// A.DAT is never created here. If parse_args wrongly accepted a line, run() would go on to read
// the file and the status and notes would differ from those expected.
TEST_F(ExportCli, BadUsageIsExitTwoWithOneMessage)
{
    const std::string see = "; see glymark-export --help";
    // Some rows differ from a valid line by one detail. 1993 is no leap year, so its 29 February
    // is refused; '+18:01' has the right form and fails on its range, while '+2:00' fails on its
    // form. '--bogus=1' is reported without its value, and '-Vx' complains of x because V by
    // itself is a known letter. '--m' begins two option names, so the message lists both.
    struct { std::vector<const char *> args; std::string msg; } cases[] = {
        {{}, "no data file given" + see},
        {{"--summary"}, "no data file given" + see},
        {{"--csv", "--json", "A.DAT"}, "choose one of --csv, --json, --nightscout and --summary"},
        {{"--from", "1993-02-29", "A.DAT"}, "--from wants a date as YYYY-MM-DD, not '1993-02-29'"},
        {{"--to", "93-05-01", "A.DAT"}, "--to wants a date as YYYY-MM-DD, not '93-05-01'"},
        {{"--to", "1993-13-01", "A.DAT"}, "--to wants a date as YYYY-MM-DD, not '1993-13-01'"},
        {{"--from", "1993-05-02", "--to", "1993-05-01", "A.DAT"},
         "--from 1993-05-02 is after --to 1993-05-01"},
        {{"--bogus", "A.DAT"}, "unknown option '--bogus'" + see},
        {{"--bogus=1", "A.DAT"}, "unknown option '--bogus'" + see},
        {{"-x", "A.DAT"}, "unknown option '-x'" + see},
        {{"-Vx", "A.DAT"}, "unknown option '-x'" + see},
        {{"A.DAT", "--from"}, "option '--from' needs a value" + see},
        {{"A.DAT", "-o"}, "option '-o' needs a value" + see},
        {{"--utc-offset", "+02:00", "A.DAT"}, "--utc-offset goes with --nightscout"},
        {{"--nightscout", "--utc-offset", "+2:00", "A.DAT"},
         "--utc-offset wants +HH:MM or -HH:MM, not '+2:00'"},
        {{"--nightscout", "--utc-offset", "+18:01", "A.DAT"},
         "--utc-offset wants +HH:MM or -HH:MM, not '+18:01'"},
        {{"--mgdl", "A.DAT"}, "--mgdl and --mmol go with --summary and --report"},
        {{"--summary", "--mgdl", "--mmol", "A.DAT"}, "choose one of --mgdl and --mmol"},
        {{"--csv=1", "A.DAT"}, "option '--csv' takes no value" + see},
        {{"--m", "A.DAT"}, "option '--m' is ambiguous (--mgdl, --mmol)" + see},
        {{"-o", "", "A.DAT"}, "option '-o' needs a file name" + see},
        {{"--report", "r.txt", "A.DAT"}, "--report writes a .pdf, .svg or .png file, not 'r.txt'"},
        {{"--report", "r.pdf", "-o", "x", "A.DAT"},
         "--report names its own file; -o goes with the text formats"},
        {{"--xlsx", "", "A.DAT"}, "--xlsx needs a file name" + see},
        {{"--csv", "--xlsx", "b.xlsx", "A.DAT"},
         "choose one of --csv, --json, --nightscout, --summary, --report and --xlsx"},
        {{"--report", "r.pdf", "--page", "2", "A.DAT"},
         "--page goes with an SVG or PNG report; a PDF holds every page"},
        {{"--report", "r.png", "--page", "0", "A.DAT"}, "--page wants a page number from 1, not '0'"},
        {{"--report", "r.png", "--paper", "a5", "A.DAT"}, "--paper wants a4 or letter, not 'a5'"},
        {{"--paper", "letter", "A.DAT"}, "--paper goes with --report"},
        {{"--xlsx", "b.xlsx", "--mmol", "A.DAT"}, "--mgdl and --mmol go with --summary and --report"},
    };
    for (auto &c : cases) {
        std::string line;
        for (const char *a : c.args)
            line += std::string(" ") + a;
        // Labels a failure with the words of the command line. An empty argument shows up as two
        // blanks in a row.
        SCOPED_TRACE(line);
        ExportRun r = run(c.args);
        EXPECT_EQ(r.status, EXIT_USAGE);
        // Comparing the whole vector also rules out a second message. The text is the bare error
        // from parse_args, without the program name that the notes on data files carry.
        EXPECT_EQ(r.notes, std::vector<std::string>{c.msg});
    }
}

// Options and files are mixed, a value is given both after '=' and as the next word, and --json
// appears twice, which is no clash with itself. After '--' a word that begins with dashes is a
// file name.
TEST_F(ExportCli, OptionsAsUsersWriteThem)
{
    // Writable arrays, because argv holds char * and a string literal does not convert to that in
    // C++.
    char a0[] = "glymark-export", a1[] = "A.DAT", a2[] = "--from=1996-02-29", a3[] = "--json",
         a4[] = "--output", a5[] = "out.json", a6[] = "--json", a7[] = "--", a8[] = "--x.DAT";
    char *argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
    export_opts o;
    std::string err;
    ASSERT_EQ(parse_args(9, argv, &o, &err), EXIT_DONE) << err;
    EXPECT_EQ(o.format, FMT_JSON);
    // The date is stored as fourteen digits, the start of that day. 1996 is a leap year, so 29
    // February is accepted here.
    EXPECT_STREQ(o.from, "19960229000000");
    EXPECT_STREQ(o.to, "");
    EXPECT_STREQ(o.out_path, "out.json");
    ASSERT_EQ(o.files.size(), 2u);                  // files before and after the options
    EXPECT_STREQ(o.files[0], "A.DAT");
    EXPECT_STREQ(o.files[1], "--x.DAT");

    for (const char *word : {"--help", "-h", "--version", "-V"}) {
        char w[16];
        snprintf(w, sizeof w, "%s", word);
        char *args[] = {a0, w, nullptr};
        // The same o is passed again after the earlier parses, so a help flag left over from
        // '--help' or '-h' would make the checks on '--version' and '-V' fail.
        ASSERT_EQ(parse_args(2, args, &o, &err), EXIT_DONE) << word;
        // Finds the h in '-h' at index 1 and in '--help' at index 2. For '-V' index 2 is the
        // terminating zero, which is still inside the string.
        EXPECT_EQ(o.help, word[1] == 'h' || word[2] == 'h') << word;
        EXPECT_EQ(o.version, !o.help) << word;
    }
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(std::string(usage_text()).rfind("Usage: glymark-export [--csv | --json", 0), 0u);
    EXPECT_EQ(std::string(version_text()), "glymark-export " GLYMARK_VERSION "\n");
}

TEST_F(ExportCli, FilesThatAreNoRegularFilesAreRefusedAtOnce)
{
    mkdir("DIR.DAT", 0755);
    ASSERT_EQ(mkfifo("PIPE.DAT", 0644), 0);        // nobody writes: opening must not wait
    data_file("GOOD.DAT", HdrSpec{}, {make_record("05/19/93", "08:31:00", "AM", " 120")});
    ExportRun r = run({"DIR.DAT", "PIPE.DAT", "GOOD.DAT"});
    // The good file comes last, so this also shows that a later success does not reset the status.
    EXPECT_EQ(r.status, EXIT_BAD_FILE);
    EXPECT_EQ(r.notes, (std::vector<std::string>{
        "glymark-export: DIR.DAT: cannot read: a directory",
        "glymark-export: PIPE.DAT: cannot read: not a regular file"}));
    EXPECT_EQ(lines(r.text, "\r\n").size(), 2u);    // the good file is still written
}

TEST_F(ExportCli, OutputReplacesAFileWholeKeepingItsMode)
{
    // Fixes the umask so that the mode of a new file is known: 0666 without 022 gives 0644. The
    // old mask is put back at the end, as it belongs to the whole process.
    mode_t old_mask = umask(022);
    std::string err;
    ASSERT_EQ(write_output("new.csv", "one\r\n", &err), 0) << err;
    EXPECT_EQ(get("new.csv"), "one\r\n");
    struct stat st;
    ASSERT_EQ(stat("new.csv", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);           // as a new file under the umask

    put("old.csv", "old contents");
    chmod("old.csv", 0600);
    // The comma operator runs stat first and then yields the inode it filled in. It has to be
    // taken before write_output replaces the file.
    ino_t before = (stat("old.csv", &st), st.st_ino);
    ASSERT_EQ(write_output("old.csv", "new contents", &err), 0) << err;
    EXPECT_EQ(get("old.csv"), "new contents");
    ASSERT_EQ(stat("old.csv", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(st.st_ino, before);                   // a new file renamed over the old one

    // Through a link: the file it names is replaced, the link stays.
    put("target.csv", "t");
    ASSERT_EQ(symlink("target.csv", "link.csv"), 0);
    ASSERT_EQ(write_output("link.csv", "via link", &err), 0) << err;
    EXPECT_EQ(get("target.csv"), "via link");
    // lstat looks at the link itself; stat would follow it and report the target, even if the link
    // had been kept.
    ASSERT_EQ(lstat("link.csv", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Nothing else is left in the directory.
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.csv", "new.csv", "old.csv", "target.csv"}));
    umask(old_mask);
}

TEST_F(ExportCli, OutputThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    mkdir("adir", 0755);
    std::string err;
    EXPECT_EQ(write_output("adir", "x", &err), -1);
    EXPECT_EQ(err, "adir: a directory");
    EXPECT_EQ(write_output("nodir/out.csv", "x", &err), -1);
    EXPECT_EQ(err, "nodir/out.csv: No such file or directory");
    // A link whose target is missing is refused; the target is not created through it.
    ASSERT_EQ(symlink("nothere.csv", "dangling.csv"), 0);
    EXPECT_EQ(write_output("dangling.csv", "x", &err), -1);
    EXPECT_EQ(err, "dangling.csv: a symbolic link to nothing that exists");
    // This file exists, but a new one cannot be created beside it, and replacing a file whole
    // depends on that. The error therefore names the directory.
    EXPECT_EQ(write_output("/proc/version", "x", &err), -1);
    EXPECT_EQ(err, "/proc/version: cannot create a file in /proc: No such file or directory");
    // Just what the test itself made is there, so the failed calls left no partial or temporary
    // file.
    EXPECT_EQ(entries(), (std::vector<std::string>{"adir", "dangling.csv"}));
}

TEST_F(ExportCli, OutputToADeviceOrAPipeIsWrittenAsItIs)
{
    std::string err;
    EXPECT_EQ(write_output("/dev/null", "thrown away", &err), 0) << err;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The path names the pipe's write end through the process's own descriptor table, so
    // write_output has to open and write it directly; a rename over it would make no sense.
    std::string through = "/proc/self/fd/" + std::to_string(fds[1]);   // as /dev/stdout is
    EXPECT_EQ(write_output(through.c_str(), "via pipe", &err), 0) << err;
    // The eight bytes fit in the pipe's buffer, so they could be written before anyone reads, and
    // they stay readable after the write end is closed.
    close(fds[1]);
    char buf[16] = {};
    // 'via pipe' is eight bytes. The buffer is zeroed and larger, so the string comparison below
    // finds a terminator.
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "via pipe");
    close(fds[0]);
    EXPECT_TRUE(entries().empty());
}

// An output that is one of the data files read is refused before anything is read or
// written, whichever option names it and however the name reaches the file.
TEST_F(ExportCli, OutputThatIsAnInputIsRefusedAndEveryFileKept)
{
    data_file("V.DAT", HdrSpec{}, {make_record("05/19/93", "08:31:00", "AM", " 120")});
    // A data file may have any name; this one ends in .pdf so that --report gets past its check of
    // the file type and reaches the comparison with the inputs.
    data_file("R.pdf", HdrSpec{}, {make_record("05/18/93", "07:00:00", "PM", "  95")});
    ASSERT_EQ(symlink("V.DAT", "LINK.DAT"), 0);
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved names
    // would miss it; both names share one inode.
    ASSERT_EQ(link("R.pdf", "HARD.xlsx"), 0);
    mkdir("sub", 0755);
    // Contents and directory listing are taken before the runs, so that a changed, removed or
    // added file shows up after any of them.
    const std::string v = get("V.DAT"), r = get("R.pdf");
    const std::vector<std::string> names = entries();
    // The message gives both names as typed, so writing V.DAT while reading LINK.DAT names
    // LINK.DAT as the input. NEW.DAT does not exist, so there is no inode to compare:
    // 'sub/../NEW.DAT' has to be matched by the directory it leads to and its last part.
    const struct { std::vector<const char *> args; const char *msg; } cases[] = {
        {{"-o", "V.DAT", "V.DAT"}, "-o V.DAT is the data file V.DAT being read"},
        {{"-o", "sub/../V.DAT", "V.DAT"}, "-o sub/../V.DAT is the data file V.DAT being read"},
        {{"-o", "LINK.DAT", "R.pdf", "V.DAT"}, "-o LINK.DAT is the data file V.DAT being read"},
        {{"--json", "-o", "V.DAT", "LINK.DAT"}, "-o V.DAT is the data file LINK.DAT being read"},
        {{"--xlsx", "HARD.xlsx", "V.DAT", "R.pdf"}, "--xlsx HARD.xlsx is the data file R.pdf being read"},
        {{"--report", "R.pdf", "R.pdf"}, "--report R.pdf is the data file R.pdf being read"},
        {{"-o", "sub/../NEW.DAT", "V.DAT", "NEW.DAT"},
         "-o sub/../NEW.DAT is the data file NEW.DAT being read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        ExportRun run_ = run(c.args);
        // In run() this is the answer to a failed parse_args, so the clash is found there, before
        // read_dat or out_open is called.
        EXPECT_EQ(run_.status, EXIT_USAGE);
        EXPECT_EQ(run_.notes, std::vector<std::string>{std::string(c.msg) + "; nothing written"});
        EXPECT_EQ(get("V.DAT"), v);
        EXPECT_EQ(get("R.pdf"), r);
        EXPECT_EQ(entries(), names);
    }
    // Beside the inputs, and to a device, nothing is refused.
    for (const char *out : {"sub/V.DAT", "V.DAT.csv", "/dev/null"}) {
        SCOPED_TRACE(out);
        // The accepted names are the same file name in another directory, a name that merely
        // starts like the input, and a device. For these CSV runs the fixture stops at the text
        // and does not open the -o file, so acceptance is what is checked. Reading V.DAT a second
        // time through its link is no error either.
        EXPECT_EQ(run({"-o", out, "V.DAT", "LINK.DAT"}).status, EXIT_DONE);
    }
}

}  // namespace
