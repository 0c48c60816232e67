// fake_meter.h - a tiny scripted meter behind the serial port table, for the link's
// unit and scenario tests. It answers whole commands with scripted lines on the
// virtual clock: a reply's bytes become due a little after the command's last byte,
// and a wait with nothing due moves the clock on by its whole timeout (silence costs
// no real time).
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "virtual_clock.h"
#include "platform/serial/serial.h"

namespace fake {

struct Due { uint64_t at; unsigned char c; unsigned char err; bool idle = false; };

inline std::map<std::string, std::deque<std::string>> script;  // command -> replies
inline std::vector<std::string> log;                            // commands heard
inline std::string heard;                                       // bytes of a command
inline std::deque<Due> line;                                    // bytes on their way
inline bool put_fails = false;
inline int opened = -1;                                         // last port opened
inline int opens = 0;                                           // how many opens
inline int speed_set = -1;
inline int ports_n = 1;                                         // ports offered
inline int open_err = 0;                                        // errno open returns
// The meter's own display lines: sent only while the port is at idle_speed, the first
// idle_first_us after the speed is set, then one every idle_period_us.
inline int idle_speed = -1;
inline uint64_t idle_first_us = 300000, idle_period_us = 2000000;
inline uint64_t byte_us = 1042;                                 // 10 bits at 9600 baud

// A reply line as the meter sends it: body, separator, four hex digits of the body's
// byte sum, carriage return.
inline std::string line_of(const std::string &body, int sum_delta = 0)
{
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", (sum + sum_delta) & 0xFFFF);
    return body + " " + hex + "\r";
}

inline void send(const std::string &bytes, uint64_t after_us = 1000)
{
    uint64_t t = clock_us() + after_us;
    if (!line.empty() && line.back().at > t) t = line.back().at;
    for (unsigned char c : bytes) {
        t += byte_us;
        line.push_back({ t, c, 0 });
    }
}

// Bytes that follow the ones already on their way after a gap of `gap_us`.
inline void send_after(const std::string &bytes, uint64_t gap_us)
{
    uint64_t t = line.empty() ? clock_us() + 1000 : line.back().at;
    t += gap_us;
    for (unsigned char c : bytes) {
        t += byte_us;
        line.push_back({ t, c, 0 });
    }
}

// A reply given as pieces, each after its gap (the dump with pauses or a slow meter).
struct Piece { uint64_t gap_us; std::string bytes; };
inline std::map<std::string, std::vector<Piece>> timed;

inline void reset(void)
{
    script.clear();
    timed.clear();
    log.clear();
    heard.clear();
    line.clear();
    put_fails = false;
    opened = speed_set = -1;
    opens = 0;
    ports_n = 1;
    open_err = 0;
    idle_speed = -1;
    idle_first_us = 300000;
    idle_period_us = 2000000;
    clock_virtual(true, 1000000);
}

// Every reply in the script for `cmd`; the last one repeats.
inline void on(const std::string &cmd, const std::string &reply) { script[cmd].push_back(reply); }

inline int f_ports(void) { return ports_n; }
inline const char *f_path(int) { return "/dev/fake0"; }
inline int f_open(int port)
{
    opens++;
    if (open_err) return open_err;
    opened = port;
    return 0;
}
inline int f_speed(int idx)
{
    speed_set = idx;
    line.clear();                      // what was on its way at the old speed is garbage
    if (idx == idle_speed)
        for (int i = 0; i < 40; i++) {
            uint64_t at = clock_us() + idle_first_us + (uint64_t)i * idle_period_us;
            const char *l = i % 2 ? " 123 MG/DLP\r" : "12:00:00T\r";
            for (const char *p = l; *p; p++) line.push_back({ at += byte_us, (unsigned char)*p, 0, true });
        }
    return 0;
}
inline int f_put(unsigned char c, int64_t)
{
    if (put_fails) return 0;
    heard += (char)c;
    auto tt = timed.find(heard);
    if (tt != timed.end()) {
        log.push_back(heard);
        heard.clear();
        for (const auto &p : tt->second) send_after(p.bytes, p.gap_us);
        return 1;
    }
    auto it = script.find(heard);
    if (it != script.end()) {
        // A reply goes before the display lines not yet begun, as a meter's does; one
        // already begun is finished.
        uint64_t now = clock_us();
        std::deque<Due> kept;
        bool begun = false;
        for (const Due &d : line) {
            if (!d.idle || d.at <= now || begun) kept.push_back(d);
            if (d.idle && (d.at <= now || begun)) begun = d.c != '\r';
        }
        line.swap(kept);
        log.push_back(heard);
        std::string r = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
        heard.clear();
        send(r);
    }
    return 1;
}
inline int f_wait(int64_t timeout_us)
{
    uint64_t now = clock_us();
    if (!line.empty() && line.front().at <= now) return 1;
    if (timeout_us <= 0) return 0;
    if (!line.empty() && line.front().at <= now + (uint64_t)timeout_us) {
        clock_advance_us(line.front().at - now);
        return 1;
    }
    clock_advance_us((uint64_t)timeout_us);
    return 0;
}
inline int f_get(unsigned char *buf, unsigned char *err, int cap)
{
    int n = 0;
    uint64_t now = clock_us();
    while (n < cap && !line.empty() && line.front().at <= now) {
        buf[n] = line.front().c;
        err[n] = line.front().err;
        line.pop_front();
        n++;
    }
    return n;
}
inline void f_close(void) {}

inline const SerialOps port = { f_ports, f_path, f_open, f_speed, f_put, f_wait, f_get, f_close };

}  // namespace fake
