#include "CardScan.h"

#include "KORDRV.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef KORDRV_VENDOR_ID
#define KORDRV_VENDOR_ID -1 // unknown maker id: match on the device id alone
#endif

namespace kordrv {
namespace {

constexpr uint64_t kIoResource = 0x100;              // IORESOURCE_IO
constexpr uint64_t kIoResourceDisabled = 0x10000000; // IORESOURCE_DISABLED
constexpr uint64_t kIoResourceUnset = 0x20000000;    // IORESOURCE_UNSET
constexpr int kStandardBars = 6;
constexpr uint16_t kStartupCheckByte = 0x00;
constexpr off_t kCommandRegister = 4;
constexpr off_t kFirstBar = 0x10;
constexpr unsigned char kBarIoSpace = 0x01;    // BAR bit 0: I/O space
constexpr unsigned char kBarMemoryType = 0x06; // BAR bits 2:1 of a memory BAR
constexpr unsigned char kBarMemory64 = 0x04;   // a 64-bit memory BAR
constexpr unsigned char kIoSpaceEnable = 0x01; // command register bit 0

bool readHexFile(const std::string& path, unsigned long& value) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    const bool ok = std::fscanf(f, "%lx", &value) == 1;
    std::fclose(f);
    return ok;
}

BarState barState(uint64_t start, uint64_t end, uint64_t flags) {
    if (flags & kIoResourceDisabled)
        return BarState::Disabled;
    // Port 0 belongs to the DMA controller: a start of 0 is never a real assignment.
    if ((flags & kIoResourceUnset) || start == 0 || end < start)
        return BarState::Unassigned;
    if (start > 0xFFFF)
        return BarState::AboveIoSpace;
    return BarState::Assigned;
}

// The first I/O BAR that config space declares, among those whose resource line is empty; -1
// when there is none. A 64-bit memory BAR takes the slot after it too.
int unlistedIoBar(const std::string& dev, const bool listed[kStandardBars]) {
    const int fd = ::open((dev + "/config").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    unsigned char bars[4 * kStandardBars] = {};
    const bool ok = ::pread(fd, bars, sizeof bars, kFirstBar) == ssize_t(sizeof bars);
    ::close(fd);
    if (!ok)
        return -1;
    for (int bar = 0; bar < kStandardBars; ++bar) {
        const unsigned char low = bars[4 * bar];
        if ((low & kBarIoSpace) && !listed[bar])
            return bar;
        if (!(low & kBarIoSpace) && (low & kBarMemoryType) == kBarMemory64)
            ++bar;
    }
    return -1;
}

void readIoBar(PciFunction& f) {
    FILE* file = std::fopen((f.path + "/resource").c_str(), "r");
    if (!file)
        return;
    unsigned long long start = 0, end = 0, flags = 0;
    bool listed[kStandardBars] = {};
    for (int bar = 0; bar < kStandardBars; ++bar) {
        if (std::fscanf(file, "%llx %llx %llx", &start, &end, &flags) != 3)
            break;
        listed[bar] = start != 0 || end != 0 || flags != 0;
        if (!(flags & kIoResource))
            continue;
        f.ioBar = bar;
        f.ioStart = start;
        f.ioEnd = end;
        f.ioFlags = flags;
        f.bar = barState(start, end, flags);
        f.resourceFile = f.path + "/resource" + std::to_string(bar);
        break;
    }
    std::fclose(file);
    if (f.ioBar >= 0)
        return;
    // A BAR the kernel found no room for at all (a host bridge without an I/O window) leaves
    // its line empty, without even the I/O flag; only config space still tells it is one.
    const int bar = unlistedIoBar(f.path, listed);
    if (bar >= 0) {
        f.ioBar = bar;
        f.ioUnlisted = true;
        f.bar = BarState::Unassigned;
        f.resourceFile = f.path + "/resource" + std::to_string(bar);
    }
}

std::string hex(unsigned long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04llX", v);
    return buf;
}

// Every folder from / down to `path`, each checked with `statFn` (lstat or stat).
std::string untrustedFolder(const std::string& path, int (*statFn)(const char*, struct stat*)) {
    std::vector<std::string> folders{"/"};
    for (size_t i = 1; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && path[i - 1] != '/')
            folders.push_back(path.substr(0, i));
    }
    for (const std::string& folder : folders) {
        struct stat st {};
        if (statFn(folder.c_str(), &st) != 0)
            return folder + ": " + std::strerror(errno);
        if (st.st_uid != 0)
            return folder + " belongs to user " + std::to_string(st.st_uid);
        // A link's own mode bits mean nothing; who may change it is up to its folder.
        if (!S_ISLNK(st.st_mode) &&
            ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != 0)))
            return folder + " may be written by other users";
    }
    return {};
}

} // namespace

// Command register bit 0 from the first bytes of config space, which every user may read.
int readDecoding(const std::string& dev) {
    const int fd = ::open((dev + "/config").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    unsigned char command = 0;
    const ssize_t n = ::pread(fd, &command, 1, 4);
    ::close(fd);
    return n == 1 ? (command & 1) : -1;
}

int CardScan::listedCount() const {
    return int(std::count_if(functions.begin(), functions.end(),
                             [](const PciFunction& f) { return f.listed(); }));
}

int CardScan::reachableCount() const {
    return int(std::count_if(functions.begin(), functions.end(),
                             [](const PciFunction& f) { return f.reachable(); }));
}

uint16_t CardScan::startupCheck() const {
    for (const PciFunction& f : functions) {
        if (f.listed() && !f.reachable())
            return KORDRV_NO_DRIVER;
    }
    return kStartupCheckByte;
}

int probeOpen(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::string sysfsRoot() {
    const char* v = ::secure_getenv("KORDRV_SYSFS_ROOT");
    return v && *v ? v : "/sys";
}

std::string untrustedRootReason(const std::string& root) {
    if (root.empty() || root[0] != '/')
        return "it is not an absolute path";
    if (std::string why = untrustedFolder(root, ::lstat); !why.empty())
        return why;
    char resolved[PATH_MAX];
    if (!::realpath(root.c_str(), resolved))
        return root + ": " + std::strerror(errno);
    return untrustedFolder(resolved, ::stat);
}

CardScan scanSysfs(const OpenProbe& probe) {
    const std::string root = sysfsRoot();
    if (::geteuid() == 0 && root != "/sys") {
        std::string why = untrustedRootReason(root);
        if (!why.empty()) {
            CardScan refused;
            refused.root = root;
            refused.rootRefusal = "not used while running as root: " + why;
            return refused;
        }
    }
    return scanCards(root, probe);
}

long configuredVendorId() {
    return KORDRV_VENDOR_ID;
}

std::string lockdownMode(const std::string& root) {
    FILE* f = std::fopen((root + "/kernel/security/lockdown").c_str(), "r");
    if (!f)
        return {};
    char buf[256] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string text(buf, n);
    const size_t open = text.find('[');
    const size_t close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    return text.substr(open + 1, close - open - 1);
}

void settleAccess(PciFunction& f, bool lockedDown) {
    if (!f.listed())
        f.access = Access::Refused;
    else if (f.openError == EACCES || f.openError == EPERM)
        f.access = Access::NoPermission;
    else if (f.openError != 0)
        f.access = Access::OpenFailed;
    else if (lockedDown)
        f.access = Access::Lockdown;
    else if (f.decoding == 0)
        f.access = Access::NotDecoding;
    else
        f.access = Access::Granted;
}

CardScan scanCards(const std::string& root, const OpenProbe& probe, long vendorId) {
    CardScan scan;
    scan.root = root;
    scan.lockdown = lockdownMode(root);
    const std::string dir = root + "/bus/pci/devices";
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        errno = 0;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        scan.devicesError = errno;
        ::closedir(d);
    } else {
        scan.devicesError = errno;
    }
    std::sort(names.begin(), names.end()); // bus order gives stable card indices
    int index = 0;
    for (const std::string& name : names) {
        PciFunction f;
        f.address = name;
        f.path = dir + "/" + name;
        unsigned long vendor = 0, device = 0;
        if (!readHexFile(f.path + "/vendor", vendor) || !readHexFile(f.path + "/device", device))
            continue;
        if (device != 0xACA8 && device != 0xACA9)
            continue;
        if (vendorId >= 0 && vendor != static_cast<unsigned long>(vendorId))
            continue;
        f.vendorId = uint32_t(vendor);
        f.deviceId = uint32_t(device);
        readIoBar(f);
        f.decoding = readDecoding(f.path);
        unsigned long count = 0;
        if (FILE* e = std::fopen((f.path + "/enable").c_str(), "r")) {
            if (std::fscanf(e, "%lu", &count) == 1)
                f.enableCount = int(std::min<unsigned long>(count, INT_MAX));
            std::fclose(e);
        }
        // The file modes alone do not say it: the kernel also wants CAP_SYS_ADMIN for `enable`,
        // and it switches decoding on there only while nothing else has enabled the function.
        const std::string through = f.path + (f.enableCount == 0 ? "/enable" : "/config");
        f.mayEnable = f.enableCount >= 0 && mayAdministerPci() &&
                      ::faccessat(AT_FDCWD, through.c_str(), W_OK, AT_EACCESS) == 0;
        if (f.bar == BarState::Assigned) {
            // A refused card is never opened: nothing may go through its resource file.
            f.cardIndex = index++;
            f.base = uint32_t(f.ioStart);
            f.size = uint32_t(std::min<uint64_t>(f.ioEnd - f.ioStart + 1, 0x10000 - f.ioStart));
            f.openError = probe(f.resourceFile);
        }
        settleAccess(f, scan.lockedDown());
        scan.functions.push_back(std::move(f));
    }
    return scan;
}

std::string changedSinceScan(const PciFunction& f) {
    unsigned long vendor = 0, device = 0;
    if (!readHexFile(f.path + "/vendor", vendor) || !readHexFile(f.path + "/device", device))
        return "the card is gone from " + f.path;
    if (vendor != f.vendorId || device != f.deviceId)
        return "another device is now at " + f.address + " (vendor " + hex(vendor) + ", device " +
               hex(device) + ", scanned as vendor " + hex(f.vendorId) + ", device " +
               hex(f.deviceId) + ")";
    PciFunction now;
    now.path = f.path;
    readIoBar(now);
    if (now.ioBar != f.ioBar || now.ioStart != f.ioStart || now.ioEnd != f.ioEnd ||
        now.bar != f.bar)
        return "the I/O BAR of " + f.address + " changed since the scan (now " +
               (now.ioBar < 0 ? std::string("none")
                              : "BAR " + std::to_string(now.ioBar) + " at " + hex(now.ioStart)) +
               ")";
    return {};
}

bool mayAdministerPci() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN);
}

bool enableDecoding(PciFunction& f) {
    if (f.decoding != 0 || !f.listed() || !f.mayEnable)
        return f.decoding != 0;
    f.enableTried = true;
    if (f.enableCount == 0) {
        const int fd = ::open((f.path + "/enable").c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            // The command register read back below tells whether the write took effect.
            (void)!::write(fd, "1", 1);
            ::close(fd);
        }
        f.decoding = readDecoding(f.path);
        if (f.decoding != 0)
            return true;
    }
    // Enabled already (by the udev rule, or a program before): the kernel only counts a further
    // "1", so the bit is set where it lives, leaving the others as they are.
    const int fd = ::open((f.path + "/config").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        unsigned char command = 0;
        if (::pread(fd, &command, 1, kCommandRegister) == 1) {
            command |= kIoSpaceEnable;
            (void)!::pwrite(fd, &command, 1, kCommandRegister);
        }
        ::close(fd);
    }
    f.decoding = readDecoding(f.path);
    return f.decoding != 0;
}

} // namespace kordrv
