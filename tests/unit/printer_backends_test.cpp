// The real printers on what this machine has: file:PATH, a device (a pseudo-terminal
// stands in for the printer port), and a CUPS queue whose server cannot be reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "files_data.h"
#include "headless.h"
#include "virtual_clock.h"
#include "platform/printer/printer.h"
#include "present/present.h"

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
    buff_status = 1;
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

} // namespace
