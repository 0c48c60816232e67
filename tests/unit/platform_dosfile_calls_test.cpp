// The DOS-like file calls: the critical-error table and hook, the read-only attribute,
// DOS names on a case-sensitive file system, the safe-overwrite calls.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "files_tmpdir.h"

namespace {

// One host errno with the DOS code expected for a read and for a write. Only EIO differs between
// the two: 11 when reading, 10 when writing. A code of -1 means the error goes straight back to
// the caller without the hook.
struct CritCase { int err; int code; int write_code; };

// DOS codes: 0 write protected, 1 unknown unit, 2 not ready, 4 data error, 7 unknown
// media, 10 write fault, 11 read fault, 12 general failure; -1 none.
const CritCase crit_cases[] = {
    { EROFS, 0, 0 },        { ENODEV, 1, 1 },      { ENXIO, 2, 2 },
    { ENOMEDIUM, 2, 2 },    { EIO, 11, 10 },       { EBADMSG, 4, 4 },
    { EUCLEAN, 4, 4 },      { EMEDIUMTYPE, 7, 7 }, { ENOSPC, 10, 10 },
    { EREMOTEIO, 12, 12 },  { EACCES, -1, -1 },    { ENOENT, -1, -1 },
    { EEXIST, -1, -1 },     { EINVAL, -1, -1 },    { EPERM, -1, -1 },
};

// The second argument of crit_code_for selects the write column; crit_code, which takes only the
// errno, must agree with the read column.
TEST(DosCritTable, MapsEachErrnoToItsDosCode)
{
    for (const auto &c : crit_cases) {
        SCOPED_TRACE(strerror(c.err));
        EXPECT_EQ(crit_code_for(c.err, 0), c.code);
        EXPECT_EQ(crit_code_for(c.err, 1), c.write_code);
        EXPECT_EQ(crit_code(c.err), c.code);
    }
}

// Records every call of the critical-error hook; answers from a script (1 retry, 0 fail).
std::vector<std::pair<int, int>> crit_calls;
// Used up from the front, one answer for each call of the hook.
std::vector<int> crit_answers;
// When the script runs out the answer is 0, fail, so an unexpected extra call ends the operation
// instead of retrying it on and on.
int scripted_crit(int code, int dev)
{
    crit_calls.push_back({code, dev});
    if (crit_answers.empty())
        return 0;
    int a = crit_answers.front();
    crit_answers.erase(crit_answers.begin());
    return a;
}

// A fault seam that fails the given kind of call with `fault_err`, `fault_times` times.
int fault_op, fault_err, fault_times;
// Returns 0 to let the call through, or the errno to fail with. Setting *n to 0 means that no byte
// gets through before the fault.
int scripted_fault(int op, size_t *n)
{
    if (op != fault_op || fault_times == 0)
        return 0;
    fault_times--;
    *n = 0;
    return fault_err;
}

class DosCalls : public TmpDirTest {
protected:
    // The script and the fault settings are globals shared by all the tests, so they are cleared
    // here. Zero fault_times is enough to disarm the fault; a leftover fault_op or fault_err then
    // has no effect. Both hooks are set anew each time because one test puts its own function in
    // dos_fault.
    void SetUp() override
    {
        TmpDirTest::SetUp();
        crit_calls.clear();
        crit_answers.clear();
        fault_times = 0;
        crit_hook = scripted_crit;
        dos_fault = scripted_fault;
    }
};

TEST_F(DosCalls, ReadFaultRetriedWhenTheUserAsks)
{
    put("A.DAT", "hello");
    int h = dos_open("A.DAT", 0);
    ASSERT_GT(h, 0);
    // The first read fails and uses up the only fault; answer 1 repeats the read, which now
    // succeeds, so the caller sees a full count and no error.
    fault_op = DF_READ, fault_err = EIO, fault_times = 1;
    crit_answers = {1};
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, 5), 5);
    EXPECT_STREQ(buf, "hello");
    ASSERT_EQ(crit_calls.size(), 1u);
    EXPECT_EQ(crit_calls[0].first, 11);
    EXPECT_EQ(crit_calls[0].second & 0x8000, 0);       // a disk error
    EXPECT_EQ(crit_calls[0].second & 0x0100, 0);       // not a write
    dos_close(h);
}

TEST_F(DosCalls, CancelledCriticalErrorFailsTheCall)
{
    // Five faults are more than the two attempts use, so it is the answer 0 that ends the call,
    // not a lack of faults.
    fault_op = DF_CREATE, fault_err = EROFS, fault_times = 5;
    crit_answers = {1, 0};                             // retry once, then cancel
    EXPECT_EQ(dos_create_new("NEW.DAT"), -1);
    EXPECT_EQ(dos_errno, EROFS);
    ASSERT_EQ(crit_calls.size(), 2u);
    EXPECT_EQ(crit_calls[0].first, 0);                 // write protected
    EXPECT_NE(crit_calls[0].second & 0x0100, 0);       // a write
    EXPECT_FALSE(exists("NEW.DAT"));
}

TEST_F(DosCalls, OrdinaryErrorsDoNotRaiseTheDialog)
{
    EXPECT_EQ(dos_open("MISSING.DAT", 1), -1);
    EXPECT_EQ(dos_errno, ENOENT);
    // The file exists, so the EACCES comes from the seam alone; its table code is -1, and the hook
    // must stay silent.
    fault_op = DF_OPEN, fault_err = EACCES, fault_times = 1;
    put("A.DAT", "x");
    EXPECT_EQ(dos_open("A.DAT", 1), -1);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_TRUE(crit_calls.empty());
}

TEST_F(DosCalls, DiskFullOnAFileIsAShortCountNotAnError)
{
    int h = dos_create_new("FULL.DAT");
    ASSERT_GT(h, 0);
    // Static because a lambda without captures cannot use an ordinary local. It is set in a
    // separate statement so that a repeated run starts from 100 again.
    static size_t budget;
    budget = 100;
    dos_fault = [](int op, size_t *n) -> int {
        if (op != DF_WRITE)
            return 0;
        // On entry *n is the size asked for, on return the size allowed. Asked for 345 with 100
        // left, it allows 100, leaves a budget of 0 and reports ENOSPC.
        size_t want = *n;
        *n = want < budget ? want : budget;
        budget -= *n;
        return *n < want ? ENOSPC : 0;
    };
    std::string data(345, 'x');
    // ENOSPC has a critical-error code in the table, yet here the short count is the whole answer
    // and the hook is not called.
    EXPECT_EQ(dos_write(h, data.data(), data.size()), 100);
    EXPECT_TRUE(crit_calls.empty());
    dos_close(h);
    EXPECT_EQ(get("FULL.DAT").size(), 100u);
}

TEST_F(DosCalls, WriteFaultOffersRetryAsWriteFault)
{
    int h = dos_create_new("W.DAT");
    ASSERT_GT(h, 0);
    fault_op = DF_WRITE, fault_err = EIO, fault_times = 1;
    // Answer 0 refuses the retry, so the EIO reaches the caller, and the hook sees code 10 where a
    // read would give 11.
    crit_answers = {0};
    EXPECT_EQ(dos_write(h, "abc", 3), -1);
    EXPECT_EQ(dos_errno, EIO);
    ASSERT_EQ(crit_calls.size(), 1u);
    EXPECT_EQ(crit_calls[0].first, 10);
    dos_close(h);
}

TEST_F(DosCalls, ReadOnlyFileOpensForReadingOnly)
{
    // Runs as root too: the read-only attribute is the file's missing write bits.
    put("RO.DAT", "data");
    chmod("RO.DAT", 0444);
    EXPECT_EQ(dos_open("RO.DAT", 1), -1);
    EXPECT_EQ(dos_errno, EACCES);
    EXPECT_EQ(dos_open_trunc("RO.DAT"), -1);
    char tmp[DOS_TMP_LEN];
    // Renaming over a file needs write permission on the directory, not on the file, so the
    // read-only attribute has to be honoured here, before a replacement exists.
    EXPECT_EQ(dos_create_temp("RO.DAT", tmp), -1);
    int h = dos_open("RO.DAT", 0);
    EXPECT_GT(h, 0);
    dos_close(h);
    EXPECT_EQ(get("RO.DAT"), "data");
}

TEST_F(DosCalls, PaddedAndOtherCaseNamesReachTheSameFile)
{
    put("diary.dat", "lower");
    // The base is padded with blanks to eight characters; the blanks are dropped and case is
    // ignored when the name is looked up.
    int h = dos_open("DIARY   .DAT", 1);
    ASSERT_GT(h, 0);
    char buf[6] = {};
    EXPECT_EQ(dos_read(h, buf, 5), 5);
    EXPECT_STREQ(buf, "lower");
    dos_close(h);
    // A case-sensitive file system would hold both names, so the create has to find diary.dat and
    // refuse.
    EXPECT_EQ(dos_create_new("DIARY.DAT"), -1);
    EXPECT_EQ(dos_errno, EEXIST);
    EXPECT_EQ(dos_unlink("DIARY   .DAT"), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(DosCalls, NewFileTakesThePackedName)
{
    int h = dos_create_new("GL051993.DAT");
    ASSERT_GT(h, 0);
    dos_close(h);
    // Padding is dropped from the name on disk, giving AB.DAT.
    h = dos_create_new("AB      .DAT");
    ASSERT_GT(h, 0);
    dos_close(h);
    EXPECT_EQ(entries(), (std::vector<std::string>{"AB.DAT", "GL051993.DAT"}));
}

// Blanks may only pad the end of the base. The cases are an empty base, a blank inside, a leading
// blank, a wildcard and a base of nine characters.
TEST_F(DosCalls, NamesDosCannotHoldAreRefused)
{
    // Such a file could never be listed again: an empty base would even be hidden.
    for (const char *bad : {"        .DAT", "A B     .DAT", " X      .DAT", "A*.DAT",
                            "TOOLONGXX.DAT"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(dos_create_new(bad), -1);
        EXPECT_EQ(dos_errno, EINVAL);
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(crit_calls.empty());
}

TEST_F(DosCalls, Name83Form)
{
    // The accepted names have a base of 1 to 8 characters and at most one dot, followed by 1 to 3
    // more. Blanks, plus signs, brackets and bytes above 127 are refused, and so is a bare
    // trailing dot.
    struct { const char *name; int ok; } cases[] = {
        {"A.DAT", 1}, {"ABCDEFGH.DAT", 1}, {"{X}.DAT", 1}, {"NOEXT", 1}, {"A.B", 1},
        {"ABCDEFGHI.DAT", 0}, {".DAT", 0}, {"A.DATA", 0}, {"A.", 0}, {"A.B.DAT", 0},
        {"A B.DAT", 0}, {"A+B.DAT", 0}, {"A[1].DAT", 0}, {"\xE4.DAT", 0}, {"", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(dos_name_83(c.name), c.ok) << c.name;
}

TEST_F(DosCalls, TempFileReplacesTheOldOneOnlyWhenRenamed)
{
    put("OLD.DAT", "old contents");
    chmod("OLD.DAT", 0640);
    char tmp[DOS_TMP_LEN];
    // The order is create, write, commit, close, replace. The old contents stay readable under
    // their name up to the last step, so a failure before it loses nothing.
    int h = dos_create_temp("OLD     .DAT", tmp);
    ASSERT_GT(h, 0);
    EXPECT_EQ(dos_write(h, "new", 3), 3);
    EXPECT_EQ(dos_commit(h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(get("OLD.DAT"), "old contents");         // untouched until the rename
    dos_find f;
    ASSERT_EQ(dos_findfirst("*.DAT", &f), 0);          // the temporary file is not listed
    EXPECT_STREQ(f.name, "OLD.DAT");
    EXPECT_EQ(dos_findnext(&f), -1);
    EXPECT_EQ(dos_replace(tmp, "OLD     .DAT"), 0);
    EXPECT_EQ(get("OLD.DAT"), "new");
    struct stat st;
    ASSERT_EQ(stat("OLD.DAT", &st), 0);
    // A renamed file brings its own mode along, so the old 0640 has to be carried over to the
    // replacement.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"OLD.DAT"});
}

TEST_F(DosCalls, ReplaceKeepsTheCaseOfTheFileOnDisk)
{
    put("mixed.dat", "old");
    char tmp[DOS_TMP_LEN];
    int h = dos_create_temp("MIXED.DAT", tmp);
    ASSERT_GT(h, 0);
    dos_write(h, "new", 3);
    dos_close(h);
    // A plain rename to MIXED.DAT would leave mixed.dat beside it; the replacement must land on
    // the name already on disk.
    EXPECT_EQ(dos_replace(tmp, "MIXED   .DAT"), 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"mixed.dat"});
    EXPECT_EQ(get("mixed.dat"), "new");
}

TEST_F(DosCalls, ReadStopsAtEndOfFileAndSeekAndLengthWork)
{
    put("A.DAT", std::string(400, 'a'));
    int h = dos_open("A.DAT", 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(dos_filelength(h), 400);
    char buf[500];
    EXPECT_EQ(dos_read(h, buf, 345), 345);
    // 400 - 345 leaves 55 bytes, a short count and not an error; the read after that returns 0.
    EXPECT_EQ(dos_read(h, buf, 500), 55);
    EXPECT_EQ(dos_read(h, buf, 500), 0);
    // The position is 400 after the reads, and 26 back from there is 374.
    EXPECT_EQ(dos_seek(h, -26, SEEK_CUR), 374);
    EXPECT_EQ(dos_close(h), 0);
}

}  // namespace
