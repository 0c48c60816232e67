// export_bench.h - what the glymark-export benchmarks share: data files of distinct
// readings, and the tool run as a whole process, timed, with its peak memory.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "fields.h"
#include "files_bench.h"

extern char **environ;

namespace bench {

// File k of 250 readings, none shared with another file, as a meter holds them: four a
// day (reading g = 250 k + i on day g / 4 after 1990-01-01, at breakfast, lunch, dinner
// and bedtime, the minutes varying), values from 60 to 359, a note on every seventh.
inline std::string distinct_file(int k)
{
    static const int slot[4] = {7, 12, 18, 22};
    std::string s = file_image();
    for (int i = 0; i < 250; i++) {
        long g = 250L * k + (249 - i);          // newest record first
        long day = days_from_civil(1990, 1, 1) + g / 4;
        int y, mo, d;
        civil_from_days(day, &y, &mo, &d);
        int h = slot[g % 4], m = (int)(g * 13 % 60);
        char f[80];
        snprintf(f, sizeof f, "WED  %02d/%02d/%02d  %2d:%02d:00 %s   %4d    0", mo, d, y % 100,
                 h % 12 == 0 ? 12 : h % 12, m, h >= 12 ? "PM" : "AM", 60 + (int)(g * 37 % 300));
        char *rec = s.data() + 345 + i * 73;
        memcpy(rec, f, strlen(f));
        if (g % 7 == 0)
            memcpy(rec + 51, "after breakfast     ", 20);
    }
    return s;
}

// Writes n files F00000.DAT... in the current directory; returns their names.
inline std::vector<std::string> write_files(int n)
{
    std::vector<std::string> names;
    for (int k = 0; k < n; k++) {
        char name[16];
        snprintf(name, sizeof name, "F%05d.DAT", k);
        std::ofstream(name, std::ios::binary) << distinct_file(k);
        names.push_back(name);
    }
    return names;
}

struct proc_run { double ms; long max_rss_kb; int status; };

// Runs argv as a process, its output to /dev/null; its wall time and peak memory.
inline proc_run run_process(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    proc_run r = {0, 0, -1};
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        return r;
    int st;
    struct rusage ru;
    wait4(pid, &st, 0, &ru);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.max_rss_kb = ru.ru_maxrss;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

}  // namespace bench
