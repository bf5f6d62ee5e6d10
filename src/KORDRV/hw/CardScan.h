#pragma once
// What sysfs tells about the family's PCI functions and whether this process can reach each
// one's I/O window. The hardware driver library and kordrv-info both answer from this scan, so
// the cards the program is given and the technician's diagnosis never disagree.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kordrv {

// How the kernel left the I/O BAR. Only an assigned BAR below 0x10000 makes a card.
enum class BarState { Assigned, None, Unassigned, Disabled, AboveIoSpace };

// Whether the card's I/O window can be reached from this process.
enum class Access { Granted, NoPermission, OpenFailed, Lockdown, NotDecoding, Refused };

struct PciFunction {
    std::string address; // e.g. 0000:05:00.0
    std::string path;    // <root>/bus/pci/devices/<address>
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    int ioBar = -1; // index of the I/O BAR, -1 when there is none
    uint64_t ioStart = 0;
    uint64_t ioEnd = 0;
    uint64_t ioFlags = 0;
    BarState bar = BarState::None;
    // Config space declares the I/O BAR, but the kernel lists no range for it: base, size and
    // flags are unknown.
    bool ioUnlisted = false;
    int decoding = -1;    // command register bit 0: 1 on, 0 off, -1 unknown
    int enableCount = -1; // the kernel's count of enables in <path>/enable, -1 unknown
    // The kernel would let this process switch decoding on: through `enable` while its count
    // is 0, through the command register in `config` once it is not.
    bool mayEnable = false;
    bool enableTried = false;
    std::string resourceFile;
    int openError = -1; // errno of opening the resource file read-write; 0 opened, -1 not tried
    Access access = Access::Refused;
    int cardIndex = -1; // index that GetNumCards/QueryCardInfo give, -1 when not listed
    uint32_t base = 0;  // I/O base that QueryCardInfo gives
    uint32_t size = 0;  // ports of the window below 0x10000

    bool listed() const { return cardIndex >= 0; }
    // The window can be used: now, or once decoding is switched on at the card's first use.
    bool reachable() const {
        return access == Access::Granted ||
               (access == Access::NotDecoding && mayEnable && !enableTried);
    }
};

struct CardScan {
    std::string root;
    std::string rootRefusal; // why a root other than /sys was not used; empty when it was
    int devicesError = 0;    // errno of reading <root>/bus/pci/devices; 0 when it was read
    std::string lockdown;    // the active lockdown mode ("none", "integrity", ...); empty: unknown
    std::vector<PciFunction> functions;

    bool lockedDown() const { return !lockdown.empty() && lockdown != "none"; }
    int listedCount() const;
    int reachableCount() const;
    // What the start-up check answers: a byte when every listed card is reachable (or there
    // is none), KORDRV_NO_DRIVER otherwise. It only reads: decoding is switched on later.
    uint16_t startupCheck() const;
};

// Opens `path` for reading and writing, never through a symbolic link, and closes it again;
// returns 0 or the errno.
using OpenProbe = std::function<int(const std::string& path)>;
int probeOpen(const std::string& path);

// The sysfs root asked for: $KORDRV_SYSFS_ROOT (ignored in a program running with raised
// privileges), else /sys.
std::string sysfsRoot();

// Why `root` may not steer the accesses of a process whose effective user is root: it, or a
// folder on its path (before and after symbolic links are resolved), belongs to another user or
// may be written by one. Empty when it belongs to root alone.
std::string untrustedRootReason(const std::string& root);

// scanCards() over sysfsRoot(); as root, a root other than /sys that another user could have
// prepared gives no function at all, and says why in `rootRefusal`.
CardScan scanSysfs(const OpenProbe& probe = probeOpen);

// The mode in brackets of <root>/kernel/security/lockdown; empty when the file is absent.
std::string lockdownMode(const std::string& root);

// The maker's PCI vendor id fixed at configure time, or -1 to match on the device id alone.
long configuredVendorId();

// Reads the family's PCI functions under <root>/bus/pci/devices in bus order. `vendorId` < 0
// matches any maker.
CardScan scanCards(const std::string& root, const OpenProbe& probe = probeOpen,
                   long vendorId = configuredVendorId());

// Command register bit 0 from <dev>/config, which every user may read: 1 on, 0 off, -1 unknown.
int readDecoding(const std::string& dev);

// Why the function at f.path is no longer the one scanned (its vendor, device or I/O BAR
// changed, or it is gone); empty when it is the same.
std::string changedSinceScan(const PciFunction& f);

// Whether this process holds CAP_SYS_ADMIN, which the kernel wants for writes to `enable`.
bool mayAdministerPci();

// Switches on the function's I/O decoding when it is off and this process may: through
// <path>/enable while the kernel's count there is 0 (the kernel switches decoding on only then),
// otherwise by setting the command register's I/O space bit through <path>/config. Returns
// whether decoding is on afterwards.
bool enableDecoding(PciFunction& f);

// Recomputes a function's access after its decoding or lockdown changed.
void settleAccess(PciFunction& f, bool lockedDown);

} // namespace kordrv
