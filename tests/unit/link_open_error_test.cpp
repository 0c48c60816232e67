// Why a port would not open, in the program's words: the device and the reason, a long
// path cut at its beginning.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "link/open_error.h"

namespace {

TEST(OpenErrorText, NamesTheDeviceAndTheReason)
{
    char out[54];
    open_error_text(out, sizeof out, "/dev/ttyUSB0", EACCES);
    EXPECT_STREQ(out, "/dev/ttyUSB0 - permission denied");
    open_error_text(out, sizeof out, "/dev/ttyS1", EBUSY);
    EXPECT_STREQ(out, "/dev/ttyS1 - in use by another program");
    // A long path loses its beginning, never the reason, and fits the box.
    std::string longp = "/dev/serial/by-id/usb-Some_Vendor_Adapter_Serial_0123456789-if00";
    open_error_text(out, sizeof out, longp.c_str(), EACCES);
    EXPECT_EQ(strlen(out), sizeof out - 1);
    EXPECT_EQ(std::string(out).rfind(" - permission denied"), strlen(out) - 20);
    EXPECT_EQ(std::string(out, 3), "...");
    EXPECT_STREQ(open_error_reason(12345), "cannot be opened");
}

}  // namespace
