// The real printers on what this machine has: file:PATH, a device (a pseudo-terminal
// stands in for the printer port), and a CUPS queue whose server cannot be reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <pty.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "files_data.h"
#include "headless.h"
#include "virtual_clock.h"
#include "platform/kit/kit.h"
#include "platform/printer/printer.h"
#include "present/present.h"
#include "readings/table.h"

namespace {

class Backends : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/glymark-printer-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        headless_start();
    }
    void TearDown() override
    {
        printer_use(nullptr);
        std::filesystem::remove_all(dir);
    }
    static std::string slurp(const std::filesystem::path &p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Every byte value, and more than one buffer's worth.
    static std::string all_bytes(void)
    {
        std::string s;
        for (int i = 0; i < 9000; i++)
            s += (char)(i * 7 % 256);
        return s;
    }
    // A download of n readings in the table, and the bytes its printout must carry.
    static std::string load_download(int n)
    {
        std::string hdr = make_header(HdrSpec{}), recs;
        for (int i = 0; i < n; i++)
            recs += day_record(1 + i % 28, i % 60, 80 + i % 200);
        load_table(hdr, recs);
        buff_status = BUFF_DOWNLOADED;
        return "\n\r" + std::string(24, ' ') + "PRINTOUT OF DOWNLOAD DATA\r\n\r\n" + hdr + recs +
               "\f";
    }
    // A FIFO whose pipe holds one page (4096 bytes), and its reader, not reading.
    int slow_fifo(const std::filesystem::path &fifo)
    {
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(rd, 0);
        EXPECT_EQ(fcntl(rd, F_SETPIPE_SZ, 4096), 4096);
        return rd;
    }
    static std::string read_all(int fd)
    {
        std::string got;
        char b[65536];
        ssize_t n;
        while ((n = read(fd, b, sizeof b)) > 0)
            got.append(b, (size_t)n);
        return got;
    }
    // The write calls this process has made.
    static long write_calls(void)
    {
        std::ifstream io("/proc/self/io");
        std::string key;
        long v = -1;
        while (io >> key >> v)
            if (key == "syscw:")
                return v;
        return -1;
    }
    static void print_raw(const std::string &bytes)
    {
        printer->init();
        for (char c : bytes) {
            ASSERT_EQ(printer->status() & PRN_FAULT, 0);
            printer->put((unsigned char)c);
        }
        printer->finish();
    }
};

TEST_F(Backends, AFileGetsTheBytesUnchangedAndAppended)
{
    auto out = dir / "out.prn";
    std::ofstream(out, std::ios::binary) << "EARLIER";
    printer_choose(("file:" + out.string()).c_str());
    ASSERT_EQ(printer, &printer_file);
    std::string bytes = all_bytes();
    print_raw(bytes);
    EXPECT_EQ(slurp(out), "EARLIER" + bytes);
    print_raw("\n\r\f");
    EXPECT_EQ(slurp(out), "EARLIER" + bytes + "\n\r\f");
}

TEST_F(Backends, AFileThatCannotBeOpenedIsAnIoErrorUntilItCan)
{
    auto out = dir / "later" / "out.prn";
    printer_choose(("file:" + out.string()).c_str());
    printer->init();
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_IOERR);
    std::filesystem::create_directory(dir / "later");
    EXPECT_EQ(printer->status(), PRN_READY);         // the retry finds it
    printer->put('x');
    printer->finish();
    EXPECT_EQ(slurp(out), "x");
}

TEST_F(Backends, AFifoThatNobodyReadsIsAnIoErrorNotAHang)
{
    auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    printer_choose(("file:" + fifo.string()).c_str());
    printer->init();
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_IOERR);
    printer->finish();
}

// A file that takes no more (a full disk): the next character's status read says so,
// however short the printout, not only its end.
TEST_F(Backends, AFailedWriteIsAnIoErrorAtTheNextCharacter)
{
    printer_choose("file:/dev/full");
    EXPECT_EQ(printer->init(), PRN_READY);
    printer->put('a');
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_IOERR);
    printer->finish();
}

// A FIFO whose reader stops taking: busy (a time-out) once the pipe and our buffer are
// full, and every byte put arrives when it reads again.
TEST_F(Backends, AReaderThatStallsMakesItBusyAndLosesNothing)
{
    auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    printer_choose(("file:" + fifo.string()).c_str());
    ASSERT_EQ(printer->init(), PRN_READY);
    std::string sent;
    for (int i = 0; i < 1 << 20 && (printer->status() & PRN_FAULT) == 0; i++) {
        char c = (char)('a' + i % 26);
        printer->put(c);
        sent += c;
    }
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_TIMEOUT);
    EXPECT_LT(sent.size(), (size_t)1 << 20);
    std::string got;
    char buf[65536];
    for (int tries = 0; tries < 1000 && got.size() < sent.size(); tries++) {
        ssize_t n = read(rd, buf, sizeof buf);
        if (n > 0) got.append(buf, (size_t)n);
        printer->status();                       // it writes again as room comes
    }
    EXPECT_EQ(got, sent);
    printer->finish();
    close(rd);
}

TEST_F(Backends, APrintoutToAFileThroughTheDialog)
{
    std::string hdr = make_header(HdrSpec{});
    std::string recs = day_record(2, 1, 101) + day_record(1, 0, 99);
    load_table(hdr, recs);
    buff_status = BUFF_DOWNLOADED;
    auto out = dir / "printout.txt";
    printer_choose(("file:" + out.string()).c_str());
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(slurp(out), "\n\r" + std::string(24, ' ') + "PRINTOUT OF DOWNLOAD DATA\r\n\r\n" +
                              hdr + recs + "\f");
}

TEST_F(Backends, ADeviceGetsTheBytesUnchanged)
{
    int master, slave;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    struct termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    cfmakeraw(&t);                       // no line-end translation on the way
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    printer_choose(name);
    ASSERT_EQ(printer, &printer_device);
    std::string bytes = all_bytes().substr(0, 3000);   // what the pty holds unread
    print_raw(bytes);
    std::string got;
    char buf[4096];
    fcntl(master, F_SETFL, O_NONBLOCK);
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0)
        got.append(buf, (size_t)n);
    EXPECT_EQ(got, bytes);
    close(slave);
    close(master);
}

TEST_F(Backends, DevicePathsThatAreNoPrinter)
{
    // A device without a printer status takes the bytes.
    printer_choose("/dev/null");
    EXPECT_EQ(printer->init(), PRN_READY);
    printer->finish();

    // A regular file named as a device is neither written nor truncated.
    auto plain = dir / "notes.DAT";
    std::ofstream(plain, std::ios::binary) << "KEEP";
    printer_choose(plain.c_str());
    printer->init();
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_IOERR);
    printer->put('x');
    printer->finish();
    EXPECT_EQ(slurp(plain), "KEEP");

    // A device that is not there (a USB printer switched off): a time-out.
    printer_choose((dir / "lp9").c_str());
    printer->init();
    EXPECT_EQ(printer->status() & PRN_FAULT, PRN_TIMEOUT);
    printer->finish();
}

TEST_F(Backends, CupsWithoutAServerIsATimeOutAskedAtMostEvery100ms)
{
    setenv("CUPS_SERVER", (dir / "no-cupsd.sock").c_str(), 1);
    printer_choose("glymark-test-queue");
    ASSERT_EQ(printer, &printer_cups);
    unsigned long before = prn_lookups;
    EXPECT_EQ(printer->init() & PRN_FAULT, PRN_TIMEOUT);
    for (int i = 0; i < 500; i++)
        EXPECT_EQ(printer->status() & PRN_FAULT, PRN_TIMEOUT);
    EXPECT_EQ(prn_lookups - before, 1u);
    clock_advance_us(99000);
    printer->status();
    EXPECT_EQ(prn_lookups - before, 1u);
    clock_advance_us(1000);
    printer->status();
    EXPECT_EQ(prn_lookups - before, 2u);
    printer->put('x');                   // no job: nothing to hand over
    printer->finish();
    unsetenv("CUPS_SERVER");
}

// A printout to a file is written in blocks, not one write per character.
TEST_F(Backends, AFileIsWrittenInBlocks)
{
    std::string want = load_download(250);
    auto out = dir / "printout.txt";
    printer_choose(("file:" + out.string()).c_str());
    hl_key(HK_ENTER);
    long before = write_calls();
    ASSERT_GE(before, 0);
    print_data();
    long writes = write_calls() - before;
    EXPECT_EQ(slurp(out), want);
    // Blocks of up to 4 KB; the process's other writes (a sanitizer's own among them)
    // count too, so the bound leaves room for a few, far below one write a line.
    EXPECT_LE(writes, (long)want.size() / 1024) << want.size() << " bytes";
}

// A printer that takes 8 KB and then nothing until someone looks: every byte of the
// printout arrives, its end too, through error boxes and their retries (before, the end
// was dropped after 5 s while "Printing  Completed" showed).
TEST_F(Backends, TheEndOfAPrintoutReachesASlowPrinter)
{
    std::string want = load_download(250);
    auto fifo = dir / "fifo";
    int rd = slow_fifo(fifo);
    ASSERT_EQ(fcntl(rd, F_SETPIPE_SZ, 8192), 8192);
    printer_choose(("file:" + fifo.string()).c_str());
    std::string got, why;
    int boxes = 0;
    hl_key(HK_ENTER);
    for (int i = 0; i < 8; i++) {
        hl_on_wait([&] {
            if (_wrec && _wrec->srow == 8) {
                boxes++;
                why = hl_window_row(2);
            }
            got += read_all(rd);           // the printer takes what it was sent
        });
        hl_key(hl_code('r'));
    }
    print_data();
    hl_drop_script();
    got += read_all(rd);
    close(rd);
    EXPECT_GE(boxes, 1);
    EXPECT_NE(why.find("fifo - not taking data"), std::string::npos) << why;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(hl_seen("Printing  Completed"));
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// Escape while the printer is busy with buffered text: the printout stops at once
// (within a tick), not after the buffer has drained or after the box.
TEST_F(Backends, EscapeWhileThePrinterIsBusyStopsAtOnce)
{
    load_download(250);
    auto fifo = dir / "fifo";
    int rd = slow_fifo(fifo);
    printer_choose(("file:" + fifo.string()).c_str());
    // The file printer seen through a proxy that types Escape when it first reports
    // busy, and notes when the printout ends.
    static const PrinterOps *inner;
    static uint64_t escape_us, finish_us;
    inner = printer;
    escape_us = finish_us = 0;
    static const PrinterOps proxy = {
        [] { return inner->init(); },
        [](int ch) { return inner->put(ch); },
        [] {
            unsigned char st = inner->status();
            if ((st & PRN_FAULT) && !escape_us) {
                escape_us = clock_us();
                hl_typeahead(HK_ESC);
            }
            return st;
        },
        [] { inner->finish(); finish_us = clock_us(); },
        [](int64_t wait_us) { return inner->pending(wait_us); },
        [](char *out, int cap) { inner->why(out, cap); },
        nullptr,
        nullptr,
    };
    printer_use(&proxy);
    hl_key(HK_ENTER);
    print_data();
    close(rd);
    ASSERT_NE(escape_us, 0u);
    EXPECT_LE(finish_us - escape_us, 100000u);
    EXPECT_FALSE(hl_shown("Printer Error"));
    EXPECT_TRUE(hl_seen("Printing Canceled"));
}

// A CUPS server that takes the connection and never answers (a cupsd stopped with
// SIGSTOP, a remote one whose network died) is a printer that is not ready: the error
// box after the usual wait, naming the queue, and Escape cancels. On the machine's
// clock, which libcups waits on; the alarm ends a run that would hang.
TEST_F(Backends, AStalledCupsServerGivesTheErrorBox)
{
    int srv = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(srv, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (dir / "stalled.sock").string();
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(srv, (sockaddr *)&addr, sizeof addr), 0);
    ASSERT_EQ(listen(srv, 16), 0);               // connections queue; none is answered
    setenv("CUPS_SERVER", path.c_str(), 1);
    printer_choose("glymark_q");
    load_download(20);
    clock_virtual(false);
    alarm(60);
    hl_key(HK_ENTER);
    uint64_t start = clock_us(), box_us = 0;
    std::string box;
    hl_on_wait([&] {
        box_us = clock_us();
        if (_wrec && _wrec->srow == 8)
            box = hl_window_text();
    });
    hl_key(HK_ESC);
    print_data();
    alarm(0);
    unsetenv("CUPS_SERVER");
    close(srv);
    double waited = (double)(box_us - start) / 1e6;
    EXPECT_GE(waited, 4.5);
    // The wait, the first request's deadline (made when printing starts) and one more
    // at the end of the wait, each with libcups' second of its own.
    EXPECT_LE(waited, 4.95 + 2 * (PRN_CUPS_ASK_MS / 1000.0 + 1) + 0.5);
    printf("error box %.1f s after printing started\n", waited);
    EXPECT_NE(box.find("Printer Error"), std::string::npos) << box;
    EXPECT_NE(box.find("glymark_q - no answer"), std::string::npos) << box;
    EXPECT_TRUE(hl_seen("Printing Canceled"));
}

// The error box's reason row for printers that a retry cannot mend. Where there is no
// printer the box's last row names the setting that gives one; a setting that names
// none is told on row 2 already, and a queue or a file that is named but not reached
// needs no other setting.
TEST_F(Backends, TheErrorBoxNamesThePrinterAndWhy)
{
    const std::string hint = "Name one in GLYMARK_PRINTER";
    struct { std::string setting, why; bool hinted; } cases[] = {
        { "no/such queue", "bad GLYMARK_PRINTER", false },
        { "file:" + (dir / "none" / "out.prn").string(), "...out.prn - cannot be opened", false },
        { (dir / "lp9").string(), "/lp9 - not connected", false },
        { "", "no default CUPS queue", true },
        { "Office", "Office - no CUPS server", false },
    };
    setenv("CUPS_SERVER", (dir / "no-cupsd.sock").c_str(), 1);
    load_download(3);
    for (auto &c : cases) {
        SCOPED_TRACE(c.setting);
        headless_start();
        printer_choose(c.setting.c_str());
        std::string row, last_row;
        hl_key(HK_ENTER);
        hl_on_wait([&] {
            row = hl_window_row(2);
            last_row = hl_window_row(5);
        });
        hl_key(HK_ESC);
        print_data();
        EXPECT_NE(row.find(c.why), std::string::npos) << "[" << row << "]";
        EXPECT_EQ(row.size(), 29u);
        EXPECT_EQ(last_row.find(hint) != std::string::npos, c.hinted) << "[" << last_row << "]";
    }
    unsetenv("CUPS_SERVER");
}

} // namespace
