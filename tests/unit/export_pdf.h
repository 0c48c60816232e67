// export_pdf.h - a report's PDF read back: its text by page (pdftotext), its page count
// and information (pdfinfo), its pages rendered by poppler (pdftoppm) and by MuPDF
// (mutool draw), as the report tests look at them.
#pragma once
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "report/report.h"

inline std::string sh(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string page_text(const std::string &pdf, int page)
{
    return sh("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
              " " + pdf + " -");
}

inline int page_count(const std::string &pdf)
{
    std::string info = sh("pdfinfo " + pdf);
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

inline std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The words after label on the first line of text that holds label at its start (after
// blanks).
inline std::vector<std::string> row_after(const std::string &text, const std::string &label)
{
    for (const std::string &l : lines(text, "\n")) {
        size_t at = l.find_first_not_of(' ');
        if (at != std::string::npos && l.compare(at, label.size(), label) == 0)
            return words_of(l.substr(at + label.size()));
    }
    return {};
}

// A page rendered by pdftoppm at REPORT_PNG_SCALE pixels a point.
struct pixmap {
    int w = 0, h = 0;
    std::string rgb;
    unsigned at(double x_pt, double y_pt) const
    {
        int x = (int)std::lround(x_pt * REPORT_PNG_SCALE), y = (int)std::lround(y_pt * REPORT_PNG_SCALE);
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0xFFFFFFFF;
        const unsigned char *p = (const unsigned char *)rgb.data() + ((size_t)y * w + x) * 3;
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    }
};

// A binary PPM (P6, maxval 255) as a pixmap; empty when there is none.
inline pixmap read_ppm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    pixmap m;
    std::string magic;
    int maxval;
    in >> magic >> m.w >> m.h >> maxval;
    in.get();
    m.rgb.assign((size_t)m.w * m.h * 3, '\0');
    in.read(m.rgb.data(), (std::streamsize)m.rgb.size());
    return m;
}

// A page rendered by poppler at dpi (REPORT_PNG_SCALE pixels a point by default).
inline pixmap render(const std::string &pdf, int page, int dpi = (int)(72 * REPORT_PNG_SCALE))
{
    sh("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
       std::to_string(page) + " -singlefile " + pdf + " page");
    return read_ppm("page.ppm");
}

// The same page rendered by MuPDF.
inline pixmap render_mupdf(const std::string &pdf, int page, int dpi)
{
    sh("mutool draw -q -r " + std::to_string(dpi) + " -c rgb -o mupage.pnm " + pdf + " " +
       std::to_string(page) + " 2>/dev/null");
    return read_ppm("mupage.pnm");
}


