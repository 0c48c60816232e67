// export_fixture.h - glymark-export's steps run as its main runs them, on data files
// written into a temporary directory of the test's own.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "export.h"
#include "files_data.h"
#include "report/report.h"
#include "xlsx/xlsx.h"
#include "files_tmpdir.h"

struct ExportRun {
    int status;                         // the exit code main would return
    std::string text;                   // what it would write
    std::vector<std::string> notes;     // its lines on standard error
};

class ExportTest : public TmpDirTest {
protected:
    // Runs the command line "glymark-export args..." up to the text written.
    static ExportRun run(std::initializer_list<const char *> args)
    {
        return run(std::vector<const char *>(args));
    }
    static ExportRun run(const std::vector<const char *> &args)
    {
        std::vector<std::string> words = {"glymark-export"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        export_opts o;
        std::string err;
        if (parse_args((int)words.size(), argv.data(), &o, &err) != EXIT_DONE)
            return {EXIT_USAGE, "", {err}};
        export_data d;
        for (const char *f : o.files)
            read_dat(f, &d);
        select_readings(o, &d);
        if (o.format == FMT_REPORT || o.format == FMT_XLSX) {
            // The file's formats: written where they name, the text left empty.
            out_file out;
            if (out_open(o.out_path, &out, &err) != 0)
                return {EXIT_BAD_FILE, "", {err}};
            int r = o.format == FMT_REPORT ? write_report(o, d, &out, &err)
                                           : write_xlsx(o, d, &out, &err);
            if (r == 0)
                r = out_close(&out, &err);
            else
                out_abort(&out);
            if (r != 0)
                d.notes.push_back(err);
            return {r != 0 ? EXIT_BAD_FILE : d.status, "", d.notes};
        }
        std::string text = make_text(o, &d);
        return {d.status, text, d.notes};
    }
    // A data file: a header and its records, newest first.
    static void data_file(const std::string &name, const HdrSpec &h,
                          const std::vector<std::string> &recs, const std::string &tail = "")
    {
        std::string s = make_header(h);
        for (const std::string &r : recs)
            s += r;
        put(name, s + tail);
    }
};

// The lines of a text that ends every line with end.
inline std::vector<std::string> lines(const std::string &text, const std::string &end)
{
    std::vector<std::string> v;
    size_t at = 0, next;
    while ((next = text.find(end, at)) != std::string::npos) {
        v.push_back(text.substr(at, next - at));
        at = next + end.size();
    }
    if (at < text.size())
        v.push_back(text.substr(at) + "<no line end>");
    return v;
}

constexpr const char *CSV_HEAD =
    "date_time,weekday,value,high,units,event,flags,note,patient,serial";
