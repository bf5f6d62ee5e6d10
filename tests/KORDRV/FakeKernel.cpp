/*
 * Defines pread, pwrite and write over the C library's, so that regular files under the root set
 * by setRoot answer as a PCI function's sysfs files do, while every other call goes on to the next
 * definition dlsym finds. nodeOf sorts a descriptor by its path into a resource, config or enable
 * file, and pread and pwrite route it to ioAccess, a fixed EIO, the lockdown check or enableWrite.
 * The static FakeKernel methods set the file-scope root, bypass flag and fault, which every call
 * reads.
 */
#include "FakeKernel.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Empty until setRoot: then every descriptor counts as Other and each call goes straight through.
std::string root;
bool bypass = false;
dev_t faultDev = 0;
ino_t faultIno = 0;
int faultErrno = 0;
int faultCount = 0;

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);

// Looked up once, on first use; calling these reaches the C library's functions rather than the
// overrides below.
PreadFn realPread() {
    static const auto next = reinterpret_cast<PreadFn>(::dlsym(RTLD_NEXT, "pread"));
    return next;
}
PwriteFn realPwrite() {
    static const auto next = reinterpret_cast<PwriteFn>(::dlsym(RTLD_NEXT, "pwrite"));
    return next;
}
WriteFn realWrite() {
    static const auto next = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
    return next;
}

enum class Node { Other, IoResource, MemoryResource, Config, Enable };

// The function folder and kind of the regular file `fd` names under the tree; Other elsewhere.
Node nodeOf(int fd, std::string& dev) {
    if (root.empty() || bypass)
        return Node::Other;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Node::Other;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return Node::Other;
    const std::string path(target, size_t(n));
    // Compared with a trailing slash, so with root /t a path under /t2 does not match.
    if (path.compare(0, root.size() + 1, root + "/") != 0)
        return Node::Other;
    const size_t slash = path.rfind('/');
    dev = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name == "config")
        return Node::Config;
    if (name == "enable")
        return Node::Enable;
    // Only resource0 to resource5 are BAR files; any other name falls through.
    if (name.size() != 9 || name.compare(0, 8, "resource") != 0 || name[8] < '0' || name[8] > '5')
        return Node::Other;
    FILE* f = std::fopen((dev + "/resource").c_str(), "r");
    if (!f)
        return Node::Other;
    unsigned long long start = 0, end = 0, flags = 0;
    // Reads lines up to the BAR's own, so resource2 takes the flags of the third line; a BAR line
    // that does not scan gives flags 0, a memory BAR.
    for (int bar = 0; bar <= name[8] - '0'; ++bar) {
        if (std::fscanf(f, "%llx %llx %llx", &start, &end, &flags) != 3)
            flags = 0;
    }
    std::fclose(f);
    return flags & 0x100 ? Node::IoResource : Node::MemoryResource;
}

bool lockedDown() {
    FILE* f = std::fopen((root + "/kernel/security/lockdown").c_str(), "r");
    if (!f)
        return false;
    char buf[128] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string text(buf, n);
    // A missing file reads as not locked down; otherwise any bracketed mode but [none] locks.
    return text.find('[') != std::string::npos && text.find("[none]") == std::string::npos;
}

// The command register's low byte, through the C library's own pread.
int commandByte(const std::string& dev) {
    const int fd = ::open((dev + "/config").c_str(), O_RDONLY | O_CLOEXEC);
    unsigned char command = 0;
    // Offset 4 is the command register; -1 when the file cannot be read.
    const bool ok = fd >= 0 && realPread()(fd, &command, 1, 4) == 1;
    if (fd >= 0)
        ::close(fd);
    return ok ? command : -1;
}

void setCommandByte(const std::string& dev, unsigned char command) {
    // realPwrite skips the config rule, so switching decoding on is not refused under lockdown.
    const int fd = ::open((dev + "/config").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)!realPwrite()(fd, &command, 1, 4);
        ::close(fd);
    }
}

bool capableSysAdmin() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // A failed capget counts as not capable.
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN));
}

ssize_t fail(int error) {
    errno = error;
    return -1;
}

// An access to an I/O BAR's resource file; `in` for reads, `out` for writes.
ssize_t ioAccess(int fd, const std::string& dev, void* in, const void* out, size_t n, off_t at) {
    struct stat st {};
    ::fstat(fd, &st);
    // The end is checked before lockdown and width, so a write at the end fails with EFBIG even
    // when locked down.
    if (at >= st.st_size)
        return out ? fail(EFBIG) : 0;
    n = std::min<size_t>(n, size_t(st.st_size - at));
    if (out && lockedDown())
        return fail(EPERM);
    // Width is checked after the cut: with size 32, four bytes at 30 become two and pass.
    if (n != 1 && n != 2 && n != 4)
        return fail(EINVAL);
    // An unreadable config counts as decoding on; with bit 0 clear a write reports n bytes but
    // reaches nothing.
    if (const int command = commandByte(dev); command >= 0 && !(command & 1)) {
        if (in)
            std::memset(in, 0xFF, n);
        return ssize_t(n);
    }
    return in ? realPread()(fd, in, n, at) : realPwrite()(fd, out, n, at);
}

ssize_t enableWrite(int fd, const std::string& dev, const void* buf, size_t n) {
    if (!capableSysAdmin())
        return fail(EPERM);
    const std::string text(static_cast<const char*>(buf), n);
    char* end = nullptr;
    // Base 0 takes "1", "1\n" or "0x1"; text with no leading number fails with EINVAL.
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (end == text.c_str())
        return fail(EINVAL);
    char held[32] = {};
    (void)!realPread()(fd, held, sizeof held - 1, 0);
    long count = std::strtol(held, nullptr, 10);
    // With count 0, writing 1 sets command bit 0 and stores 1; a second 1 stores 2 without
    // touching config; 0 counts down, and 0 at count 0 fails with EIO.
    if (value) {
        if (count == 0) {
            const int command = commandByte(dev);
            if (command >= 0)
                setCommandByte(dev, static_cast<unsigned char>(command | 1));
        }
        ++count;
    } else if (count > 0) {
        --count;
    } else {
        return fail(EIO);
    }
    const std::string now = std::to_string(count) + "\n";
    // Truncating first keeps a shorter count from leaving old digits, as when 10 becomes 9;
    // success reports all n bytes written.
    if (::ftruncate(fd, 0) != 0 || realPwrite()(fd, now.data(), now.size(), 0) < 0)
        return -1;
    return ssize_t(n);
}

bool faulted(int fd) {
    struct stat st {};
    // Matched by device and inode, so every descriptor on that file fails whatever path opened it;
    // an error of 0 turns this off.
    if (faultErrno == 0 || ::fstat(fd, &st) != 0 || st.st_dev != faultDev || st.st_ino != faultIno)
        return false;
    ++faultCount;
    errno = faultErrno;
    return true;
}

} // namespace

void FakeKernel::setRoot(const std::string& r) {
    root = r;
}

void FakeKernel::setBypass(bool on) {
    bypass = on;
}

void FakeKernel::injectFault(dev_t dev, ino_t ino, int error) {
    faultDev = dev;
    faultIno = ino;
    faultErrno = error;
    faultCount = 0;
}

int FakeKernel::faultCalls() {
    return faultCount;
}

// The fault is checked before the root and bypass, so it holds for any file.
extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    if (faulted(fd))
        return -1;
    std::string dev;
    switch (nodeOf(fd, dev)) {
    case Node::IoResource:
        return ioAccess(fd, dev, buf, nullptr, n, at);
    case Node::MemoryResource:
        return fail(EIO);
    default:
        return realPread()(fd, buf, n, at);
    }
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (faulted(fd))
        return -1;
    std::string dev;
    switch (nodeOf(fd, dev)) {
    case Node::IoResource:
        return ioAccess(fd, dev, nullptr, buf, n, at);
    case Node::MemoryResource:
        return fail(EIO);
    case Node::Config:
        return lockedDown() ? fail(EPERM) : realPwrite()(fd, buf, n, at);
    case Node::Enable:
        return enableWrite(fd, dev, buf, n);
    default:
        return realPwrite()(fd, buf, n, at);
    }
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    std::string dev;
    // Descriptors 0 to 2 go straight through unexamined; of the tree's files only enable gets its
    // rule on plain write.
    if (fd > 2 && nodeOf(fd, dev) == Node::Enable)
        return enableWrite(fd, dev, buf, n);
    return realWrite()(fd, buf, n);
}
