// metersim_wire.h - drives a Meter over a simulated line, for the simulator's tests.
//
// The checks here are the tests' own: the checksum is summed anew from the bytes on
// the wire, and positions are read straight off the received lines.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "meter.h"

struct Rx {
    unsigned char c;
    uint64_t at;     // microseconds
};

struct Wire {
    metersim::Meter m;
    uint64_t now;
    int host;

    explicit Wire(const metersim::Scenario &s, int host_baud = 0, uint64_t start = 1000000)
        : m(s, start), now(start), host(host_baud ? host_baud : s.baud)
    {
        m.host_speed(host, now);
    }

    void speed(int b)
    {
        host = b;
        m.host_speed(b, now);
    }

    // Sends a command at the host's speed, 10 bits a byte.
    void send(const std::string &cmd)
    {
        for (unsigned char c : cmd) {
            now += 10000000u / (unsigned)host;
            m.receive(c, now);
        }
    }

    // Lets the line run for `us`, collecting every byte that arrives.
    std::vector<Rx> run(uint64_t us)
    {
        std::vector<Rx> got;
        uint64_t end = now + us;
        for (;;) {
            uint64_t t = m.next_time(now);
            if (t > end) break;
            if (t > now) now = t;
            unsigned char b[64];
            int n = m.transmit(now, b, (int)sizeof b);
            for (int i = 0; i < n; i++) got.push_back({b[i], now});
        }
        now = end;
        return got;
    }

    // The received bytes as lines (each up to and including its CR, and an LF right
    // after it), and what trails after the last CR.
    static std::vector<std::string> lines(const std::vector<Rx> &rx)
    {
        std::vector<std::string> out;
        std::string cur;
        for (size_t i = 0; i < rx.size(); i++) {
            if (rx[i].c == '\n' && !out.empty() && cur.empty() && out.back().back() == '\r') {
                out.back() += '\n';
                continue;
            }
            cur += (char)rx[i].c;
            if (rx[i].c == '\r') {
                out.push_back(cur);
                cur.clear();
            }
        }
        if (!cur.empty()) out.push_back(cur);
        return out;
    }

    // An idle display line: 'T' or 'P' right before its CR.
    static bool idle(const std::string &l)
    {
        size_t cr = l.find('\r');
        return cr != std::string::npos && cr > 0 && (l[cr - 1] == 'T' || l[cr - 1] == 'P');
    }

    // Sends cmd and returns the first line after it that is not an idle line ("" if
    // none came within `us`).
    std::string ask(const std::string &cmd, uint64_t us = 500000)
    {
        send(cmd);
        for (const std::string &l : lines(run(us)))
            if (!idle(l) && l.find('\r') != std::string::npos) return l;
        return "";
    }
};

// True when the line's tail is separator, four upper-case hex digits, CR (LF) and the
// digits are the sum of every byte before the separator modulo 65536.
inline bool tail_ok(const std::string &l)
{
    size_t cr = l.find('\r');
    if (cr == std::string::npos || cr < 5) return false;
    unsigned sum = 0;
    for (size_t i = 0; i + 5 < cr; i++) sum += (unsigned char)l[i];
    unsigned want = 0;
    for (size_t i = cr - 4; i < cr; i++) {
        char h = l[i];
        int v = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
        if (v < 0) return false;
        want = want * 16 + (unsigned)v;
    }
    return (sum & 0xFFFF) == want;
}

// Weekday of a date, by the C library (independent of the simulator's calendar).
inline std::string weekday_of(int y, int mo, int d)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = 12;
    time_t s = timegm(&t);
    struct tm out;
    gmtime_r(&s, &out);
    static const char *n[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return n[out.tm_wday];
}
