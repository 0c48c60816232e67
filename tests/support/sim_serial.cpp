// The simulated serial port: the program's side of a line to an in-process meter.
#include "sim_serial.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "virtual_clock.h"

// Backs the SerialOps table with file-wide state: one meter, one open port, its speed and a
// receive buffer. Nothing runs in the background: put and wait advance the virtual clock, and the
// meter is then asked what it has sent by that time. sim_serial_start has to come before the
// program opens a port, since it resets this state and installs the table.
static std::unique_ptr<metersim::Meter> meter;
static SimPorts cfg;
static int opened = -1;
static int host_baud = 0;
static unsigned char rx[4096];      // arrived and not yet taken by get
static int rx_n = 0;
static bool unplugged = false;

// With meter_port -1 a closed port, also -1, would match, hence the test on opened. A port without
// the meter stays silent: bytes are accepted and waits run out.
static bool on_meter(void) { return meter && opened >= 0 && opened == cfg.meter_port; }

static int s_ports(void) { return cfg.ports; }

static const char *s_path(int port)
{
    static char names[8][16];
    if (port < 0 || port >= cfg.ports || port >= 8) return "";
    snprintf(names[port], sizeof names[port], "/dev/ttySIM%d", port);
    return names[port];
}

static int s_open(int port)
{
    if (port < 0 || port >= cfg.ports) return ENODEV;
    if (unplugged) return ENOENT;
    if (port < 8 && cfg.open_errno[port]) return cfg.open_errno[port];
    opened = port;
    host_baud = 0;
    rx_n = 0;
    if (meter) meter->host_speed(0, clock_us());
    return 0;
}

static int s_speed(int baud_index)
{
    if (opened < 0) return EBADF;
    if (baud_index < 0 || baud_index >= SPEED_COUNT) return EINVAL;
    host_baud = speed_bauds[baud_index];
    if (on_meter()) meter->host_speed(host_baud, clock_us());
    return 0;
}

static int s_put(unsigned char c, int64_t)
{
    if (opened < 0) return 0;
    int b = host_baud ? host_baud : 9600;
    // Ten bits a byte, rounded up to whole microseconds: 9600 baud gives 1042. The clock moves
    // first, so the meter gets the byte at the end of its transmission.
    clock_advance_us((10000000u + (unsigned)b - 1) / (unsigned)b);
    if (on_meter()) meter->receive(c, clock_us());
    return 1;
}

// Moves what the meter has sent by now into rx.
static void pull(void)
{
    // The meter is offered just the room left behind the bytes not yet taken.
    if (on_meter()) rx_n += meter->transmit(clock_us(), rx + rx_n, (int)sizeof rx - rx_n);
}

static int s_wait(int64_t timeout_us)
{
    if (timeout_us < 0) timeout_us = 0;
    pull();
    if (rx_n > 0) return 1;
    uint64_t now = clock_us(), end = now + (uint64_t)timeout_us;
    if (!on_meter()) {
        clock_advance_us(end - now);
        return 0;
    }
    for (;;) {
        // The clock jumps straight to the meter's next event. If that brings no byte, the loop
        // looks for a later one until the timeout's end.
        uint64_t t = meter->next_time(now);
        if (t > end) {
            clock_advance_us(end - now);
            return 0;
        }
        if (t > now) {
            clock_advance_us(t - now);
            now = t;
        }
        pull();
        if (rx_n > 0) return 1;
    }
}

static int s_get(unsigned char *buf, unsigned char *err, int cap)
{
    if (opened < 0) return -1;
    if (cap <= 0) return 0;
    pull();
    int n = rx_n < cap ? rx_n : cap;
    memcpy(buf, rx, (size_t)n);
    if (err) memset(err, 0, (size_t)n);
    memmove(rx, rx + n, (size_t)(rx_n - n));
    rx_n -= n;
    return n;
}

static void s_close(void)
{
    if (on_meter()) meter->host_speed(0, clock_us());
    opened = -1;
    host_baud = 0;
    rx_n = 0;
}

const SerialOps serial_sim = {s_ports, s_path, s_open, s_speed, s_put, s_wait, s_get, s_close};

void sim_serial_start(const metersim::Scenario &s, const SimPorts &c)
{
    // A clock that is already virtual keeps its time, so a test can choose its own start.
    if (!clock_is_virtual()) clock_virtual(true, 0);
    cfg = c;
    unplugged = false;
    opened = -1;
    host_baud = 0;
    rx_n = 0;
    meter = std::make_unique<metersim::Meter>(s, clock_us());
    serial_use(&serial_sim);
}

void sim_serial_stop(void)
{
    serial_use(nullptr);
    meter.reset();
    opened = -1;
    host_baud = 0;
    rx_n = 0;
}

// Needs a started simulation: before start and after stop the pointer is empty.
metersim::Meter &sim_meter(void) { return *meter; }
int sim_open_port(void) { return opened; }
int sim_host_baud(void) { return host_baud; }

void sim_serial_unplug(void)
{
    // The meter object survives with its state; it just loses the host's speed.
    if (meter) meter->host_speed(0, clock_us());
    unplugged = true;
    opened = -1;
    host_baud = 0;
    rx_n = 0;
}

void sim_serial_replug(void) { unplugged = false; }
