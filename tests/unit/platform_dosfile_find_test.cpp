// Find-first / find-next: "*.DAT" without regard to case, 8.3 names, regular files only,
// in directory order.
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "files_tmpdir.h"

namespace {

// Checks the dos_findfirst and dos_findnext pair against real entries in the current directory.
// Each test creates its files first, then walks them through find_all or by direct calls on one
// dos_find, which carries the search from call to call.
class DosFind : public TmpDirTest {};

std::vector<std::string> find_all(const char *pattern)
{
    std::vector<std::string> v;
    dos_find f;
    for (int r = dos_findfirst(pattern, &f); r == 0; r = dos_findnext(&f))
        v.push_back(f.name);
    return v;
}

TEST_F(DosFind, ListsOnlyRegular83DataFilesInDirectoryOrder)
{
    for (const char *n : {"A.DAT", "b.dat", "Mixed.Dat", "TOOLONGXX.DAT", "two.dots.DAT",
                          "with space.DAT", "x.DATA", "y.TXT", "DAT", ".DAT", "{X}.DAT"})
        put(n, "x");
    // These four also fit the pattern by name, so only the file type decides: LINK.DAT leads to a
    // regular file and is wanted, DLINK.DAT leads to a directory and DANGLE.DAT to nothing.
    std::filesystem::create_directory("DIR.DAT");
    std::filesystem::create_symlink("A.DAT", "LINK.DAT");
    std::filesystem::create_symlink("DIR.DAT", "DLINK.DAT");
    std::filesystem::create_symlink("NOWHERE", "DANGLE.DAT");

    std::vector<std::string> want;   // what readdir gives, filtered by hand
    DIR *d = opendir(".");
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "A.DAT" || n == "b.dat" || n == "Mixed.Dat" || n == "LINK.DAT" ||
            n == "{X}.DAT")
            want.push_back(n);
    }
    closedir(d);
    EXPECT_EQ(find_all("*.DAT"), want);
    // Guards against both lists being equally short.
    EXPECT_EQ(want.size(), 5u);
}

TEST_F(DosFind, NothingFound)
{
    put("README.TXT", "x");
    dos_find f;
    EXPECT_EQ(dos_findfirst("*.DAT", &f), -1);
    EXPECT_EQ(dos_findnext(&f), -1);        // a finished search stays finished
}

TEST_F(DosFind, ANewSearchStartsOver)
{
    for (int i = 0; i < 5; i++)
        put("F" + std::to_string(i) + ".DAT", "x");
    dos_find f;
    ASSERT_EQ(dos_findfirst("*.DAT", &f), 0);
    ASSERT_EQ(dos_findnext(&f), 0);          // left unfinished
    // find_all uses its own dos_find while f is still in mid-search.
    EXPECT_EQ(find_all("*.DAT").size(), 5u);
}

}  // namespace
