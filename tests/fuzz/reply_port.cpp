// reply_port.cpp - the scripted meter behind the SerialOps table. Sending moves the
// virtual clock by each byte's time on the wire; the reply is there once the program
// waits for it, after its own time on the wire, all at once.
#include "reply_port.h"

#include <cstdio>
#include <cstring>

#include "platform/serial/serial.h"
#include "virtual_clock.h"

static constexpr uint64_t BYTE_US = 1042;     // 10 bits at 9600 baud

static const uint8_t *script;
static size_t script_left;
static int commands;
void (*reply_port_on_command)(const char *cmd, size_t len);

static char cmd[64];                 // the command being sent
static size_t cmd_len;
static bool sending;                 // bytes put since the last wait
static uint8_t ctl;                  // the current command's reply
static unsigned char line[300];
static int line_len;
static bool line_due;                // the reply still to arrive
static unsigned char rx[600];        // arrived, not yet taken
static unsigned char rx_err[600];
static int rx_n;

// The next reply of the script, for a command that has just begun.
static void take_reply(void)
{
    line_len = 0;
    ctl = 1;                          // silent once the script has run out
    if (script_left < 2) {
        script_left = 0;
        return;
    }
    ctl = script[0];
    size_t len = script[1];
    script += 2, script_left -= 2;
    if (len > script_left) len = script_left;
    memcpy(line, script, len);
    script += len, script_left -= len;
    line_len = (int)len;
    if (!(ctl & 2)) {
        unsigned sum = 0;
        for (int i = 0; i < line_len; i++) sum += line[i];
        line_len += snprintf((char *)line + line_len, 7, "\"%04X\r", sum & 0xFFFF);
    }
}

// The command is out: hand it over and let its reply come.
static void end_command(void)
{
    sending = false;
    cmd[cmd_len] = 0;
    if (reply_port_on_command) reply_port_on_command(cmd, cmd_len);
    line_due = !(ctl & 1) && line_len > 0;
}

static int p_ports(void) { return 1; }
static const char *p_path(int) { return "/dev/ttyFUZZ0"; }
static int p_open(int) { return 0; }
static int p_speed(int) { return 0; }

static int p_put(unsigned char c, int64_t timeout_us)
{
    if (!sending) {
        sending = true;
        cmd_len = 0;
        commands++;
        take_reply();
        if (ctl & 4) {                // the line does not take the command
            sending = false;
            line_due = false;
            clock_advance_us(timeout_us > 0 ? (uint64_t)timeout_us : 0);
            return 0;
        }
    }
    if (cmd_len < sizeof cmd - 1) cmd[cmd_len++] = (char)c;
    clock_advance_us(BYTE_US);
    return 1;
}

static int p_wait(int64_t timeout_us)
{
    if (sending) end_command();
    if (rx_n > 0) return 1;
    if (timeout_us <= 0) return 0;
    if (!line_due) {
        clock_advance_us((uint64_t)timeout_us);
        return 0;
    }
    uint64_t wire = (uint64_t)line_len * BYTE_US;
    if (wire > (uint64_t)timeout_us) {
        clock_advance_us((uint64_t)timeout_us);   // still arriving at this deadline
        return 0;
    }
    clock_advance_us(wire);
    line_due = false;
    int n = line_len < (int)sizeof rx - rx_n ? line_len : (int)sizeof rx - rx_n;
    memcpy(rx + rx_n, line, (size_t)n);
    memset(rx_err + rx_n, 0, (size_t)n);
    if ((ctl & 8) && n > 0) rx_err[rx_n] = 1;
    rx_n += n;
    return 1;
}

static int p_get(unsigned char *buf, unsigned char *err, int cap)
{
    if (sending) end_command();
    int n = rx_n < cap ? rx_n : cap;
    memcpy(buf, rx, (size_t)n);
    if (err) memcpy(err, rx_err, (size_t)n);
    memmove(rx, rx + n, (size_t)(rx_n - n));
    memmove(rx_err, rx_err + n, (size_t)(rx_n - n));
    rx_n -= n;
    return n;
}

static void p_close(void) {}

static const SerialOps reply_ops = { p_ports, p_path, p_open, p_speed, p_put, p_wait, p_get, p_close };

void reply_port_start(const uint8_t *s, size_t n)
{
    script = s, script_left = n;
    commands = 0;
    sending = line_due = false;
    cmd_len = 0;
    rx_n = 0;
    serial_use(&reply_ops);
}

int reply_port_commands(void) { return commands; }
