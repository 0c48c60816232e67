// The layers of src/: every include of our own headers goes to the file's own folder or
// a folder below it, in the order of calls; the terminal and device libraries are
// included only by platform/, each by its device's folder; inside platform/ each device
// folder includes only the devices it stands on, and only through their face header,
// which is also all that the folders above see; the meter simulator includes nothing of
// src/. A failure names the file, the line and the include.
//
// The same order holds at link time: a symbol that an object of a folder uses is
// defined in that folder or one below it (for the device folders of platform/: in the
// device itself or one it stands on), as nm reads the objects of the core library.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
            if (fs::is_directory(tool / to)) continue;         // its own folders (report/, xlsx/)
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

// ---- Symbols: who defines what another object uses.

// One object file of the core library: its folder (and device under platform/), the
// global symbols it defines and those it leaves undefined.
struct Obj {
    std::string name;                     // the source's path below src/, for messages
    std::string folder, device;
    std::set<std::string> defined, undefined;
};

// May an object of (folder, device) use a symbol defined in (to_folder, to_device)?
bool may_use(const Obj &from, const Obj &to)
{
    int f = rank_of(from.folder), t = rank_of(to.folder);
    if (t != f) return t < f;
    if (from.folder != "platform" || from.device == to.device) return true;
    const Device *d = device_of(from.device);
    if (!d) return false;
    for (const std::string &u : d->uses)
        if (u == to.device) return true;
    return false;
}

std::string demangled(const std::string &sym)
{
    int status = 0;
    char *d = abi::__cxa_demangle(sym.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : sym;
    free(d);
    return out;
}

std::string place(const Obj &o)
{
    return o.folder == "platform" ? "platform/" + o.device + "/" : o.folder + "/";
}

// Every use of a symbol of ours that only objects above the user define. Symbols no
// object of ours defines (the C++ and C libraries, curses ...) are not ours to judge.
std::vector<std::string> symbol_faults(const std::vector<Obj> &objs)
{
    std::map<std::string, std::vector<const Obj *>> definers;
    for (const Obj &o : objs)
        for (const std::string &s : o.defined) definers[s].push_back(&o);
    std::vector<std::string> faults;
    for (const Obj &o : objs)
        for (const std::string &s : o.undefined) {
            auto it = definers.find(s);
            if (it == definers.end()) continue;
            bool ok = false;
            for (const Obj *d : it->second) ok = ok || may_use(o, *d);
            if (!ok)
                faults.push_back(o.name + " uses " + demangled(s) + ", defined only in " +
                                 it->second.front()->name + ": " + place(o) +
                                 " may not stand on " + place(*it->second.front()));
        }
    return faults;
}

// Reads one object with nm: lines "name type value size", U (and w) undefined,
// upper-case types (and u, unique globals) defined; local symbols are skipped.
bool read_symbols(const fs::path &file, Obj &o)
{
    std::string cmd = "nm -P '" + file.string() + "' 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string name, type;
        if (!(in >> name >> type) || type.size() != 1) continue;
        char t = type[0];
        if (t == 'U' || t == 'w' || t == 'v') o.undefined.insert(name);
        else if ((t >= 'A' && t <= 'Z') || t == 'u') o.defined.insert(name);
    }
    return pclose(p) == 0;
}

// The core library's objects under `dir` (CMake's object folder for src/), each
// given its folder and device from its path.
std::vector<Obj> core_objects(const fs::path &dir, std::vector<std::string> &faults)
{
    std::vector<Obj> objs;
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".o") continue;
        fs::path rel = fs::relative(e.path(), dir);
        Obj o;
        o.name = rel.parent_path().string() + "/" + rel.stem().string();   // x.cpp.o -> x.cpp
        o.folder = rel.begin()->string();
        if (o.folder == "platform" && std::distance(rel.begin(), rel.end()) > 2)
            o.device = std::next(rel.begin())->string();
        if (!read_symbols(e.path(), o)) {
            faults.push_back(o.name + ": nm could not read it");
            continue;
        }
        objs.push_back(o);
    }
    return objs;
}

TEST(Layers, ObjectsUseOnlySymbolsOfTheirOwnAndLowerFolders)
{
    const fs::path dir = GLYMARK_CORE_OBJ_DIR;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<std::string> faults;
    std::vector<Obj> objs = core_objects(dir, faults);
    EXPECT_GT(objs.size(), 50u);          // the walk really found the objects
    size_t ours = 0;                      // uses of a symbol that one of ours defines
    std::set<std::string> all_defined;
    for (const Obj &o : objs) all_defined.insert(o.defined.begin(), o.defined.end());
    for (const Obj &o : objs)
        for (const std::string &s : o.undefined) ours += all_defined.count(s);
    EXPECT_GT(ours, 200u);                // nm was read: objects do use one another
    for (const Obj &o : objs)
        if (rank_of(o.folder) < 0 || (o.folder == "platform" && !device_of(o.device)))
            faults.push_back(o.name + ": not in the layer table");
    for (const std::string &f : symbol_faults(objs)) faults.push_back(f);
    for (const std::string &f : faults) ADD_FAILURE() << f;
}

// The symbol rule on objects made up for the purpose.
TEST(Layers, SymbolRuleCatchesUsesOfHigherFolders)
{
    auto obj = [](const char *name, const char *folder, const char *device,
                  std::set<std::string> def, std::set<std::string> undef) {
        return Obj{ name, folder, device, std::move(def), std::move(undef) };
    };
    std::vector<Obj> objs = {
        obj("readings/a.cpp", "readings", "", { "a_fn" },
            { "msg_buff", "wopen", "strlen", "shared" }),
        obj("link/receive.cpp", "link", "", { "msg_buff", "shared" }, { "a_fn" }),
        obj("shell/main.cpp", "shell", "", { "shared" }, { "msg_buff" }),
        obj("ui/box.cpp", "ui", "", { "shared" }, {}),     // one definer below is enough
        obj("platform/kit/window.cpp", "platform", "kit", { "wopen" }, { "vram" }),
        obj("platform/term/term.cpp", "platform", "term", { "vram" }, { "wopen" }),
        obj("platform/printer/p.cpp", "platform", "printer", {}, { "clock_now" }),
        obj("platform/clock/c.cpp", "platform", "clock", { "clock_now" }, {}),
    };
    std::vector<std::string> faults = symbol_faults(objs);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("readings/a.cpp uses msg_buff, defined only in link/receive.cpp: "
                             "readings/ may not stand on link/"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("platform/term/term.cpp uses wopen, defined only in "
                             "platform/kit/window.cpp: platform/term/ may not stand on "
                             "platform/kit/"), std::string::npos) << faults[1];
}

}  // namespace
