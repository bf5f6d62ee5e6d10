#pragma once
// What the kernel does with a PCI function's sysfs files, given to the fake trees' regular files.
// The library's pread, pwrite and write resolve to this test program's own, which apply these
// rules to the regular files under the tree in use and hand everything else on to the C library.
// Measured on Debian 12's kernel (tests/KORDRV/guest):
// - resourceN of an I/O BAR: at or past the end a read gives 0 bytes and a write fails with
//   EFBIG; an access across the end is cut short at it; under lockdown every other write fails
//   with EPERM; then only 1-, 2- and 4-byte accesses pass, others fail with EINVAL; with I/O
//   decoding off (command register bit 0 in `config`) reads give all ones and writes go nowhere;
// - resourceN of a memory BAR: reads and writes fail with EIO;
// - config: writes fail with EPERM under lockdown;
// - enable: writes need CAP_SYS_ADMIN (EPERM otherwise); "1" switches decoding on only while
//   the count the file holds is 0, and counts; "0" counts down.

#include <sys/types.h>

#include <string>

class FakeKernel {
public:
    // The rules apply under `root` from now on; an empty root switches them off.
    static void setRoot(const std::string& root);
    // While on, the test's own accesses reach the files as they are.
    static void setBypass(bool on);
    // Every read and write of the file with this device and inode fails with `error` (0: none),
    // as those of a card taken out of the machine fail with ENODEV; the calls are counted.
    static void injectFault(dev_t dev, ino_t ino, int error);
    static int faultCalls();
};
