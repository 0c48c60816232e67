// The layers of src/: every include of our own headers goes to the file's own folder or
// a folder below it, in the order of calls; the terminal and device libraries are
// included only by platform/, each by its device's folder; inside platform/ each device
// folder includes only the devices it stands on, and only through their face header,
// which is also all that the folders above see; the meter simulator includes nothing of
// src/. A failure names the file, the line and the include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lowest first: a folder may include its own headers and those of any folder before it.
const char *const layers[] = {
    "platform", "ui", "readings", "files", "present", "link", "settings", "shell",
};

// System headers that only platform/ may use.
const char *const platform_only[] = {
    "ncurses", "curses", "term.h", "termios", "cups/", "sixel", "X11/", "png.h",
    "linux/lp.h", "pty.h", "sys/ioctl.h",
};

// The device folders of platform/: each one's face header, the folders it may use, and
// the device libraries that are its own.
struct Device {
    const char *name;
    const char *face;
    std::vector<std::string> uses;
    std::vector<std::string> libs;
};
const Device devices[] = {
    { "clock", "clock.h", {}, {} },
    { "term", "term.h", { "clock" }, { "ncurses", "curses", "term.h", "termios", "sys/ioctl.h" } },
    { "kit", "kit.h", { "term", "clock" }, {} },
    { "graphics", "graphics.h", { "term", "clock" }, { "sixel", "X11/", "png.h" } },
    { "serial", "serial.h", { "term", "clock" }, { "termios", "sys/ioctl.h" } },
    { "printer", "printer.h", { "clock" }, { "cups/", "linux/lp.h", "sys/ioctl.h" } },
    { "dos", "dosfile.h", {}, {} },
};

const Device *device_of(const std::string &name)
{
    for (const Device &d : devices)
        if (name == d.name) return &d;
    return nullptr;
}

// The library name at the start of the include's path or of one of its components
// (<sys/termios.h>, <libpng16/png.h>).
bool names_lib(const std::string &path, const char *lib)
{
    for (size_t at = path.find(lib); at != std::string::npos; at = path.find(lib, at + 1))
        if (at == 0 || path[at - 1] == '/') return true;
    return false;
}

int rank_of(const std::string &folder)
{
    for (int i = 0; i < (int)(sizeof layers / sizeof layers[0]); i++)
        if (folder == layers[i]) return i;
    return -1;
}

struct Include { int line; bool quoted; std::string path; };

std::vector<Include> includes_of(const fs::path &file)
{
    static const std::regex inc(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    for (int n = 1; std::getline(in, text); n++) {
        std::smatch m;
        if (std::regex_search(text, m, inc)) out.push_back({ n, m[1] == "\"", m[2] });
    }
    return out;
}

bool is_source(const fs::path &p)
{
    return p.extension() == ".h" || p.extension() == ".cpp";
}

std::string where(const fs::path &file, const Include &inc)
{
    return file.string() + ":" + std::to_string(inc.line) + ": #include " +
           (inc.quoted ? "\"" : "<") + inc.path + (inc.quoted ? "\"" : ">");
}

const fs::path root = GLYMARK_SOURCE_DIR;

// An include of platform/DEV/HEADER from `file` (in device folder `from`, or nullptr when
// the file is above the platform): the same folder, or a device it stands on through
// its face header.
void check_device_include(const fs::path &file, const Device *from, const Include &inc,
                          std::vector<std::string> &faults)
{
    fs::path rel = fs::path(inc.path).lexically_relative("platform");
    if (std::distance(rel.begin(), rel.end()) != 2) {
        faults.push_back(where(file, inc) + ": name a device folder's header");
        return;
    }
    std::string dev = rel.begin()->string(), header = std::next(rel.begin())->string();
    const Device *to = device_of(dev);
    if (!to) {
        faults.push_back(where(file, inc) + ": platform/" + dev + "/ is no device folder");
        return;
    }
    if (from == to) return;
    if (from) {
        bool may = false;
        for (const std::string &u : from->uses) may = may || u == dev;
        if (!may) {
            faults.push_back(where(file, inc) + ": platform/" + from->name +
                             "/ may not use platform/" + dev + "/");
            return;
        }
    }
    if (header != to->face)
        faults.push_back(where(file, inc) + ": platform/" + dev + "/ is used through " +
                         to->face + " only");
}

// The layer rule for one file under the source folder `src`; faults go to `faults`.
void check_src_file(const fs::path &src, const fs::path &file, std::vector<std::string> &faults)
{
    std::string folder = fs::relative(file, src).begin()->string();
    int own = rank_of(folder);
    if (own < 0) {
        faults.push_back(file.string() + ": folder " + folder + " is not in the layer table");
        return;
    }
    const Device *device = nullptr;           // the device folder of a platform/ file
    if (folder == "platform") {
        fs::path rel = fs::relative(file, src / "platform");
        if (std::distance(rel.begin(), rel.end()) > 1) device = device_of(rel.begin()->string());
        if (!device) {
            faults.push_back(file.string() + ": platform/ files belong in a device folder");
            return;
        }
    }
    for (const Include &inc : includes_of(file)) {
        size_t slash = inc.path.find('/');
        bool ours = slash != std::string::npos && rank_of(inc.path.substr(0, slash)) >= 0;
        if (!inc.quoted && !ours) {          // a system header; ours are ranked below
            if (device) {
                for (const char *lib : platform_only) {
                    bool own_lib = false;
                    for (const std::string &l : device->libs) own_lib = own_lib || l == lib;
                    if (names_lib(inc.path, lib) && !own_lib)
                        faults.push_back(where(file, inc) + ": not a library of platform/" +
                                         device->name + "/");
                }
                continue;
            }
            for (const char *lib : platform_only)
                if (names_lib(inc.path, lib))
                    faults.push_back(where(file, inc) + ": only platform/ may use it");
            continue;
        }
        if (inc.path.find("..") != std::string::npos) {
            faults.push_back(where(file, inc) + ": name the folder, not a relative path");
            continue;
        }
        if (slash == std::string::npos) continue;          // a header of its own folder
        std::string to = inc.path.substr(0, slash);
        int r = rank_of(to);
        if (r < 0)
            faults.push_back(where(file, inc) + ": folder " + to + " is not in the layer table");
        else if (r > own)
            faults.push_back(where(file, inc) + ": " + folder + "/ may not include " + to + "/");
        else if (to == "platform")
            check_device_include(file, device, inc, faults);
    }
}

TEST(Layers, SourceFoldersIncludeOnlyTheirOwnAndLowerFolders)
{
    ASSERT_TRUE(fs::is_directory(root / "src")) << root;
    std::vector<std::string> faults;
    int files = 0;
    for (const auto &e : fs::recursive_directory_iterator(root / "src")) {
        if (!e.is_regular_file() || !is_source(e.path())) continue;
        files++;
        check_src_file(root / "src", e.path(), faults);
    }
    EXPECT_GT(files, 50);                 // the walk really found the sources
    for (const std::string &f : faults) ADD_FAILURE() << f;
}

TEST(Layers, MeterSimulatorIncludesNothingOfTheProgram)
{
    fs::path sim = root / "tools" / "metersim";
    ASSERT_TRUE(fs::is_directory(sim)) << sim;
    int files = 0;
    for (const auto &e : fs::recursive_directory_iterator(sim)) {
        if (!e.is_regular_file() || !is_source(e.path())) continue;
        files++;
        for (const Include &inc : includes_of(e.path())) {
            if (!inc.quoted) continue;
            size_t slash = inc.path.find('/');
            bool ours = inc.path.find("src/") != std::string::npos ||
                        inc.path.find("..") != std::string::npos ||
                        (slash != std::string::npos && rank_of(inc.path.substr(0, slash)) >= 0);
            EXPECT_FALSE(ours) << where(e.path(), inc) << ": the simulator stands apart";
        }
    }
    EXPECT_GT(files, 3);
}

// glymark-export stands beside the program: it reads data files with the program's own
// loading and time tags and touches none of its screens, its meter link or its settings.
TEST(Layers, ExportToolTakesOnlyTheProgramsFileReading)
{
    fs::path tool = root / "tools" / "export";
    ASSERT_TRUE(fs::is_directory(tool)) << tool;
    const std::string allowed_folders[] = {"readings", "files"};
    int reuses = 0;
    for (const auto &e : fs::recursive_directory_iterator(tool)) {
        if (!e.is_regular_file() || !is_source(e.path())) continue;
        for (const Include &inc : includes_of(e.path())) {
            if (!inc.quoted) continue;
            size_t slash = inc.path.find('/');
            if (slash == std::string::npos) continue;          // its own headers
            std::string to = inc.path.substr(0, slash);
            bool ok = inc.path == "platform/term/term.h";
            for (const std::string &f : allowed_folders)
                ok = ok || to == f;
            EXPECT_TRUE(ok) << where(e.path(), inc) << ": the export takes only readings/ and files/";
            reuses += inc.path == "files/datafile.h";
        }
    }
    EXPECT_GT(reuses, 0);                 // it loads files with the program's own code
}

// The rule itself, on files made for the purpose: it must catch what it is there for.
TEST(Layers, RuleCatchesUpwardIncludesAndDeviceLibraries)
{
    fs::path dir = fs::temp_directory_path() / ("glymark-layers-" + std::to_string(getpid()));
    fs::create_directories(dir / "src" / "readings");
    fs::path f = dir / "src" / "readings" / "bad.cpp";
    std::ofstream(f) << "#include \"readings/table.h\"\n"
                        "#include \"ui/attrs.h\"\n"
                        "#include \"link/port.h\"\n"
                        "  #  include <ncursesw/ncurses.h>\n"
                        "#include \"../shell/shell.h\"\n"
                        "#include <cstring>\n"
                        "#include <shell/shell.h>\n"
                        "#include <sys/termios.h>\n"
                        "#include <libpng16/png.h>\n"
                        "#include <ui/attrs.h>\n";
    std::vector<std::string> faults;
    check_src_file(dir / "src", f, faults);
    ASSERT_EQ(faults.size(), 6u);
    EXPECT_NE(faults[0].find("bad.cpp:3: #include \"link/port.h\": readings/ may not include link/"),
              std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("bad.cpp:4: #include <ncursesw/ncurses.h>"), std::string::npos)
        << faults[1];
    EXPECT_NE(faults[2].find("bad.cpp:5:"), std::string::npos) << faults[2];
    EXPECT_NE(faults[3].find("bad.cpp:7: #include <shell/shell.h>: readings/ may not include shell/"),
              std::string::npos) << faults[3];
    EXPECT_NE(faults[4].find("bad.cpp:8: #include <sys/termios.h>: only platform/"),
              std::string::npos) << faults[4];
    EXPECT_NE(faults[5].find("bad.cpp:9: #include <libpng16/png.h>: only platform/"),
              std::string::npos) << faults[5];
    fs::remove_all(dir);
}

// The device rule, on files made for the purpose: the term below the kit, faces only,
// each library in its device's folder, no file loose in platform/.
TEST(Layers, RuleKeepsDevicesApartAndBehindTheirFaces)
{
    fs::path dir = fs::temp_directory_path() / ("glymark-devices-" + std::to_string(getpid()));
    fs::create_directories(dir / "src" / "platform" / "term");
    fs::create_directories(dir / "src" / "present");
    fs::path term = dir / "src" / "platform" / "term" / "bad.cpp";
    std::ofstream(term) << "#include \"platform/term/keys.h\"\n"          // own folder: fine
                           "#include \"platform/clock/clock.h\"\n"        // below it: fine
                           "#include \"platform/kit/kit.h\"\n"            // above it
                           "#include <cups/cups.h>\n"                    // another device's
                           "#include <curses.h>\n";                      // its own: fine
    fs::path present = dir / "src" / "present" / "bad.cpp";
    std::ofstream(present) << "#include \"platform/graphics/graphics.h\"\n"
                              "#include \"platform/graphics/adapt.h\"\n"
                              "#include \"platform/clock.h\"\n";
    fs::path loose = dir / "src" / "platform" / "loose.cpp";
    std::ofstream(loose) << "\n";
    std::vector<std::string> faults;
    check_src_file(dir / "src", term, faults);
    check_src_file(dir / "src", present, faults);
    check_src_file(dir / "src", loose, faults);
    ASSERT_EQ(faults.size(), 5u);
    EXPECT_NE(faults[0].find("bad.cpp:3: #include \"platform/kit/kit.h\": platform/term/ may not use platform/kit/"),
              std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("bad.cpp:4: #include <cups/cups.h>: not a library of platform/term/"),
              std::string::npos) << faults[1];
    EXPECT_NE(faults[2].find("bad.cpp:2: #include \"platform/graphics/adapt.h\": platform/graphics/ is used through graphics.h only"),
              std::string::npos) << faults[2];
    EXPECT_NE(faults[3].find("bad.cpp:3: #include \"platform/clock.h\": name a device folder's header"),
              std::string::npos) << faults[3];
    EXPECT_NE(faults[4].find("loose.cpp: platform/ files belong in a device folder"),
              std::string::npos) << faults[4];
    fs::remove_all(dir);
}

}  // namespace
