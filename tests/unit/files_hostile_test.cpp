// Data files in a hostile directory: a listed file swapped for a FIFO or a device, two
// names that differ only in case, zero bytes inside records, temporary files that a
// killed save left behind, and the owner of a replaced file.
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/datafile.h"
#include "files_fixture.h"
#include "files_data.h"

namespace {

// The scripted console, with something done to the directory at the first wait for a
// key: the file list is on the screen then, and the choice not yet made.
std::function<void()> at_first_wait;
// The headless console underneath, installed by the fixture before this wraps it.
const ConsoleOps *base_console;
bool hooked_poll(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms != 0 && at_first_wait) {
        auto f = at_first_wait;
        at_first_wait = nullptr;
        f();
    }
    return base_console->poll_event(ev, timeout_ms);
}
void base_flush(void) { base_console->flush(); }
void base_bell(void) { base_console->bell(); }
const ConsoleOps hooked = {base_flush, hooked_poll, base_bell, false};

// Runs fn in a child process that an alarm ends after one second, so a dialog that
// hangs fails the test instead of holding it. Returns fn's result, or -1 when the
// child had to be killed.
int within_a_second(const std::function<int()> &fn)
{
    pid_t pid = fork();
    if (pid == 0) {
        alarm(1);
        _exit(fn());
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string recs_of(int n, int value = 100)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += day_record(20 - i, 0, value + i);
    return r;
}

class Hostile : public DialogTest {
protected:
    std::string hdr = make_header(HdrSpec{.min = "70", .max = "99", .avg = "80"});
    void SetUp() override
    {
        DialogTest::SetUp();
        base_console = console;
        console_use(&hooked);
        at_first_wait = nullptr;
    }
    void TearDown() override
    {
        at_first_wait = nullptr;
        DialogTest::TearDown();
    }
};

// What takes the listed file's place between the list and the choice.
struct Swap { const char *what; std::function<void(const char *)> make; };
const Swap swaps[] = {
    {"a FIFO", [](const char *n) { unlink(n); mkfifo(n, 0644); }},
    {"a link to a device", [](const char *n) { unlink(n); symlink("/dev/zero", n); }},
};

TEST_F(Hostile, ListedFileSwappedForSomethingElseCannotBeOpened)
{
    for (const Swap &s : swaps) {
        for (int state : {BUFF_EMPTY, BUFF_APPENDED}) {   // a plain read, the append's read
            SCOPED_TRACE(std::string(s.what) + (state ? ", append" : ", read"));
            std::filesystem::remove("X.DAT");
            put("X.DAT", hdr + recs_of(3));
            int rc = within_a_second([&] {
                at_first_wait = [&] { s.make("X.DAT"); };
                buff_status = (uint16_t)state;
                keys({HK_ENTER, HK_ENTER});
                read_file();
                bool ok = hl_shown("Error - Unable to open file") && handle == 0 &&
                          buff_status == state && hl_auto_escapes() == 0;
                return ok ? 0 : 1;
            });
            EXPECT_EQ(rc, 0) << (rc < 0 ? "the read hung" : "no open error shown");
        }
    }
}

int no_temp_file(int op, size_t *)
{
    return op == DF_TEMP ? EACCES : 0;
}

TEST_F(Hostile, OverwriteOfSomethingElseWritesNothingToIt)
{
    // Without a temporary file the save opens the old file itself: a FIFO or a device
    // in its place must not take the data (and then be removed as a failed file).
    for (const Swap &s : swaps) {
        SCOPED_TRACE(s.what);
        std::filesystem::remove("X.DAT");
        s.make("X.DAT");
        int rc = within_a_second([&] {
            load_table(hdr, recs_of(3));
            buff_status = BUFF_DOWNLOADED;
            memcpy(file_name, "X       .DAT", 13);
            dos_fault = no_temp_file;
            keys({HK_ENTER, HK_ENTER, HK_ESC, HK_ESC});
            save_file();
            bool ok = hl_shown("Error Opening File") &&
                      !hl_shown("Data has not been saved !") && buff_status == BUFF_DOWNLOADED;
            return ok ? 0 : 1;
        });
        EXPECT_EQ(rc, 0) << (rc < 0 ? "the save hung" : "no open error shown");
        struct stat st;
        ASSERT_EQ(lstat("X.DAT", &st), 0) << "the entry was removed";
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

TEST_F(Hostile, NamesDifferingInCaseLoadTheirOwnFiles)
{
    put("lower.dat", hdr + recs_of(2));
    put("LOWER.DAT", hdr + recs_of(5));
    // Both are listed as LOWER, in the directory's order.
    std::vector<int> want;
    dos_find f;
    for (int r = dos_findfirst("*.DAT", &f); r == 0; r = dos_findnext(&f))
        want.push_back(strcmp(f.name, "lower.dat") == 0 ? 2 : 5);
    ASSERT_EQ(want.size(), 2u);
    for (int entry = 0; entry < 2; entry++) {
        SCOPED_TRACE(entry);
        hl_forget_wait_shots();
        hl_drop_script();
        if (entry)
            hl_key(HK_DOWN);
        hl_key(HK_ENTER);
        buff_status = BUFF_EMPTY;
        read_file();
        EXPECT_EQ(at(hl_wait_shots()[0], 2 + entry, 1, 8), "LOWER   ");
        EXPECT_EQ(buff_status, BUFF_READ);
        EXPECT_EQ(num_recs, want[(size_t)entry]);
        EXPECT_STREQ(file_name, "LOWER   .DAT");
    }
}

TEST_F(Hostile, SavingWhatWasReadFromOneOfTwoCaseNamesWritesThatFile)
{
    put("lower.dat", hdr + recs_of(2));
    put("LOWER.DAT", hdr + recs_of(5));
    int lower_entry = -1, n = 0;
    dos_find f;
    for (int r = dos_findfirst("*.DAT", &f); r == 0; r = dos_findnext(&f), n++)
        if (strcmp(f.name, "lower.dat") == 0) lower_entry = n;
    ASSERT_GE(lower_entry, 0);
    keys({});
    if (lower_entry)
        hl_key(HK_DOWN);
    hl_key(HK_ENTER);
    buff_status = BUFF_EMPTY;
    read_file();
    ASSERT_EQ(num_recs, 2);
    disp_buff[55] = 'N';                  // a note typed in the view
    keys({HK_ENTER, HK_ENTER});           // the name as read, overwrite
    save_file();
    ASSERT_EQ(buff_status, BUFF_SAVED);
    std::string want = hdr + recs_of(2);
    want[345 + 55] = 'N';
    EXPECT_EQ(get("lower.dat"), want);
    EXPECT_EQ(get("LOWER.DAT"), hdr + recs_of(5));   // its namesake untouched

    // A name typed anew is the name as typed, as before.
    keys({HK_END, HK_BKSP, 'X', HK_ENTER});
    save_file();
    EXPECT_EQ(get("LOWEX.DAT"), want);

    // A download that comes next is from no file: saved as LOWER, it goes to the file of
    // that name, and from then on that is the file it was saved to.
    std::string dl = recs_of(3);
    load_table(hdr, dl);
    buff_status = BUFF_DOWNLOADED;
    memset(file_name, ' ', 12);
    keys({});
    type("LOWER   ");
    hl_keys({HK_ENTER, HK_ENTER});        // the name, overwrite
    save_file();
    ASSERT_EQ(buff_status, BUFF_SAVED);
    EXPECT_EQ(get("LOWER.DAT"), hdr + dl);
    EXPECT_EQ(get("lower.dat"), want);
    keys({HK_ENTER, HK_ENTER});           // saved again under the same name
    save_file();
    EXPECT_EQ(get("LOWER.DAT"), hdr + dl);
    EXPECT_EQ(get("lower.dat"), want);
}

TEST_F(Hostile, ZeroByteInARecordIsSavedBackAsABlank)
{
    // Three records, a zero byte in the first one's notes: read and saved over itself,
    // the file keeps its length and every byte but that one, which is now a blank.
    std::string recs = recs_of(3);
    recs[55] = '\0';
    std::string bytes = hdr + recs;
    ASSERT_EQ(bytes.size(), 564u);
    put("Z.DAT", bytes);
    keys({HK_ENTER});
    buff_status = BUFF_EMPTY;
    read_file();
    ASSERT_EQ(buff_status, BUFF_READ);
    EXPECT_EQ(num_recs, 3);
    keys({HK_ENTER, 'y'});            // the proposed name, overwrite
    save_file();
    ASSERT_EQ(buff_status, BUFF_SAVED);
    std::string saved = get("Z.DAT");
    std::string want = bytes;
    want[345 + 55] = ' ';
    EXPECT_EQ(saved.size(), 564u);
    EXPECT_EQ(saved, want);
}

TEST_F(Hostile, ZeroByteInAStoredRecordSurvivesAnAppend)
{
    std::string stored = recs_of(3);
    stored[60] = '\0';
    put("DIARY.DAT", hdr + stored);
    std::string dl = day_record(28, 0, 150) + day_record(27, 0, 140);
    load_table(hdr, dl);
    buff_status = BUFF_DOWNLOADED;
    clear_flag = 0;
    keys({HK_ENTER});
    append_data();
    ASSERT_EQ(num_recs, 5);
    std::string want = dl + stored;
    want[dl.size() + 60] = ' ';
    // The whole merged table is text up to its zero byte, so a save writes all of it.
    EXPECT_EQ(strlen(disp_buff), want.size());
    EXPECT_EQ(std::string(disp_buff), want);
    clear_flag = 0;
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t gone_pid()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string tmp_name(long pid, const char *rest = "-0.tmp")
{
    return ".glymark-" + std::to_string(pid) + rest;
}

class StaleTmp : public Hostile {
protected:
    std::vector<std::string> kept;
    void plant()
    {
        long gone = gone_pid();
        ASSERT_EQ(kill((pid_t)gone, 0), -1);
        put(tmp_name(gone), "stale");
        put(tmp_name(gone, "-17.tmp"), "stale");
        // Everything else stays: live owners (this process, its parent), names that are
        // not quite the pattern, and entries that are no regular file.
        kept = {tmp_name(getpid()), tmp_name(getppid()), tmp_name(gone, "-0.tmp.keep"),
                tmp_name(gone, "-.tmp"), tmp_name(gone, "-0x.tmp"),
                "glymark-" + std::to_string(gone) + "-0.tmp", ".glymark-x-0.tmp",
                ".glymark-0" + std::to_string(gone) + "-0.tmp", "NOTES.DAT"};
        for (auto &k : kept)
            put(k, "keep");
        std::filesystem::create_directory(tmp_name(gone, "-1.tmp"));
        symlink("NOTES.DAT", tmp_name(gone, "-2.tmp").c_str());
        kept.push_back(tmp_name(gone, "-1.tmp"));
        kept.push_back(tmp_name(gone, "-2.tmp"));
        std::sort(kept.begin(), kept.end());
    }
};

TEST_F(StaleTmp, RemovedWhenTheListIsBuilt)
{
    plant();
    keys({HK_ESC});
    buff_status = BUFF_EMPTY;
    read_file();
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(get("NOTES.DAT"), "keep");
}

TEST_F(StaleTmp, RemovedWhenASaveStarts)
{
    plant();
    load_table(hdr, recs_of(2));
    buff_status = BUFF_DOWNLOADED;
    memcpy(file_name, "            ", 13);
    keys({HK_ESC});                    // nothing is saved
    save_file();
    EXPECT_EQ(entries(), kept);
}

TEST_F(Hostile, ReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    put("OLD.DAT", "old contents");
    ASSERT_EQ(chown("OLD.DAT", 1, 8), 0);
    ASSERT_EQ(chmod("OLD.DAT", 0640), 0);
    load_table(hdr, recs_of(3));
    buff_status = BUFF_DOWNLOADED;
    memcpy(file_name, "OLD     .DAT", 13);
    keys({HK_ENTER, 'y'});
    save_file();
    ASSERT_EQ(get("OLD.DAT"), hdr + recs_of(3));
    struct stat st;
    ASSERT_EQ(stat("OLD.DAT", &st), 0);
    EXPECT_EQ(st.st_uid, 1u);
    EXPECT_EQ(st.st_gid, 8u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
