/*
 * Renders a CardScan either as readable text or as JSON. Both walk scan.functions in order and
 * take each function's status line from accessReason, which hands Refused cases to refusal, so the
 * two formats give the same reasons. The shared word helpers keep labels identical between
 * formats, and jsonString keeps the JSON valid whatever bytes a path holds. readFailure and
 * writeFailure build the one-line messages for failed reads and writes on a function's resource
 * file.
 */
#include "CardDiagnosis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kordrv {
namespace {

// `digits` is a minimum width, zero-padded with upper-case digits: hex(0x1F, 4) gives "0x001F",
// while hex(0x12345, 4) still prints all of "0x12345".
std::string hex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// The empty string after the switch is reached only for a value outside the enumerators;
// accessWord follows the same pattern.
const char* barWord(BarState s) {
    switch (s) {
    case BarState::Assigned:
        return "assigned";
    case BarState::None:
        return "none";
    case BarState::Unassigned:
        return "unassigned";
    case BarState::Disabled:
        return "disabled";
    case BarState::AboveIoSpace:
        return "above 0xFFFF";
    }
    return "";
}

const char* accessWord(Access a) {
    switch (a) {
    case Access::Granted:
        return "usable";
    case Access::NoPermission:
        return "no permission";
    case Access::OpenFailed:
        return "cannot open";
    case Access::Lockdown:
        return "lockdown";
    case Access::NotDecoding:
        return "I/O decoding off";
    case Access::Refused:
        return "refused";
    }
    return "";
}

// Only accessReason calls this, and only for Access::Refused; Assigned yields an empty string.
// Unassigned has two texts: with ioUnlisted the kernel lists no range, so there is no start or
// flags to show.
std::string refusal(const PciFunction& f) {
    switch (f.bar) {
    case BarState::None:
        return "the function has no I/O BAR; it is not used";
    case BarState::Unassigned:
        if (f.ioUnlisted)
            return "the kernel could not assign the I/O BAR: config space declares BAR " +
                   std::to_string(f.ioBar) +
                   " as I/O, but the kernel lists no range for it, as when the PCI host bridge "
                   "has no I/O port window; it is not used. The card needs I/O ports: use a "
                   "machine or slot whose bridge forwards I/O space, or enable PCI I/O resources "
                   "in the firmware setup";
        return "the kernel could not assign the I/O BAR (start " + hex(f.ioStart, 4) + ", flags " +
               hex(f.ioFlags, 8) +
               "); it is not used. Free I/O space in the firmware setup or move the card to "
               "another slot";
    case BarState::Disabled:
        return "the kernel disabled the I/O BAR (flags " + hex(f.ioFlags, 8) +
               "); it is not used. Check the firmware setup for PCI I/O resources";
    case BarState::AboveIoSpace:
        return "the I/O BAR starts above 0xFFFF, beyond the 16-bit ports the program "
               "addresses; it is not used";
    case BarState::Assigned:
        break;
    }
    return {};
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there starts none.
size_t utf8Length(const std::string& s, size_t i) {
    // Converting to unsigned char makes the comparisons against 0x80–0xF4 hold whether plain char
    // is signed or not.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    size_t n = 0;
    // The range is narrowed below only for the lead bytes E0, ED, F0 and F4.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they only begin overlong two-byte forms; lone continuation
    // bytes 80–BF and F5–FF fall through to 0.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else
        return 0;
    // The size check comes before at(i + 1) is read, so a sequence cut off at the end, such as E2
    // 82 as the last two bytes (n = 3, i + 3 > size), yields 0 and each byte is then escaped on
    // its own.
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    // Bytes after the second need only be continuation bytes, 0x80–0xBF.
    for (size_t k = 2; k < n; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return n;
}

// A JSON string; a byte that is not part of well-formed UTF-8 (a folder name can hold any)
// becomes the text \xNN, so the document stays valid and the byte can still be told.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        const size_t n = utf8Length(s, i);
        char buf[8];
        if (n == 0) {
            // The format emits two backslashes, a JSON-escaped backslash, so byte 0xFF is written
            // as \\xFF and decodes to the four characters \xFF; five characters plus the
            // terminator fit in buf.
            std::snprintf(buf, sizeof buf, "\\\\x%02X", static_cast<unsigned char>(c));
            out += buf;
            ++i;
            continue;
        }
        // Quote and backslash are single bytes, so n is 1 here.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            // Copies the whole n-byte sequence, already checked to be well-formed.
            out.append(s, i, n);
        }
        i += n;
    }
    return out + "\"";
}

} // namespace

// Any id other than 0xACA8, unknown ones included, is named the A model.
std::string modelName(uint32_t deviceId) {
    return deviceId == 0xACA8 ? "PCI-RX74-30" : "PCI-RX74-30A";
}

std::string accessReason(const PciFunction& f, const CardScan& scan) {
    switch (f.access) {
    case Access::Granted:
        return {};
    case Access::Refused:
        return refusal(f);
    case Access::NoPermission:
        return "this user may not open " + f.resourceFile + " (" + std::strerror(f.openError) +
               "): install the udev rule 60-kordrv.rules (or the package), join the kordrv "
               "group and log in again";
    case Access::OpenFailed:
        // An ELOOP from the open gets its own message saying the path is a symbolic link.
        if (f.openError == ELOOP)
            return "cannot open " + f.resourceFile +
                   ": it is a symbolic link, which is never followed";
        return "cannot open " + f.resourceFile + ": " + std::strerror(f.openError);
    case Access::Lockdown:
        return "kernel lockdown (" + scan.lockdown +
               ") forbids port I/O through sysfs: every write fails. Start the kernel without "
               "lockdown (for example with Secure Boot off) to calibrate";
    // Four texts, tried in order: enabling was tried and failed; the program may enable it itself;
    // the kernel already counts enables, so only setpci on the command register helps; otherwise
    // the udev rule or a 1 into enable. For example, enableCount 2 with neither enableTried nor
    // mayEnable gives the setpci text naming 2 enables.
    case Access::NotDecoding: {
        const std::string what = "I/O decoding is off (command register bit 0 clear), so every "
                                 "read answers 0xFF";
        // While the kernel counts enables already, another "1" into `enable` changes nothing.
        const bool counted = f.enableCount > 0;
        const std::string through = f.path + (counted ? "/config" : "/enable");
        if (f.enableTried)
            return what + ", and switching it on through " + through +
                   " failed: nothing is read from or written to the card";
        if (f.mayEnable)
            return what + ": the program switches it on through " + through +
                   " when it first uses the card";
        if (counted)
            return what + "; the kernel counts " + std::to_string(f.enableCount) +
                   " enable(s) already, so only the command register helps: switch it on "
                   "with: sudo setpci -s " +
                   f.address + " COMMAND=0x1:0x1";
        return what +
               ": install the udev rule, which switches it on, or switch it on with: "
               "echo 1 | sudo tee " +
               f.path + "/enable";
    }
    }
    // Reached only for a value outside the Access enumerators.
    return {};
}

// A root refusal ends the report right after the sysfs line, with 0 of 0 usable.
std::string diagnosisText(const CardScan& scan) {
    std::string out;
    out += "sysfs: " + scan.root + "\n";
    if (!scan.rootRefusal.empty()) {
        out += "  " + scan.rootRefusal + "\n\n0 of 0 card(s) usable.\n";
        return out;
    }
    out += "kernel lockdown: " +
           (scan.lockdown.empty() ? std::string("not reported") : scan.lockdown) + "\n";
    // A devices error takes precedence over the "no PCI function" text; the loop below still runs
    // over whatever functions the scan holds.
    if (scan.devicesError != 0)
        out += "Cannot read " + scan.root +
               "/bus/pci/devices: " + std::strerror(scan.devicesError) + ".\n";
    else if (scan.functions.empty())
        out += "No PCI function with device id 0xACA8 or 0xACA9 under " + scan.root +
               "/bus/pci/devices: the card is not in this machine, or not seated.\n";
    for (const PciFunction& f : scan.functions) {
        out += "\n" + f.address + "  vendor " + hex(f.vendorId, 4) + "  device " +
               hex(f.deviceId, 4) + "  " + modelName(f.deviceId) + "\n";
        if (f.ioUnlisted) {
            out += "  I/O BAR " + std::to_string(f.ioBar) +
                   ": declared in config space, no range listed by the kernel, unassigned\n";
        } else if (f.ioBar >= 0) {
            // Size is end - start + 1, or 0 when end is below start: start 0xE800 with end 0xE87F
            // gives 128.
            out += "  I/O BAR " + std::to_string(f.ioBar) + ": base " + hex(f.ioStart, 4) +
                   ", size " + std::to_string(f.ioEnd >= f.ioStart ? f.ioEnd - f.ioStart + 1 : 0) +
                   ", " + barWord(f.bar) + "\n";
        } else {
            out += "  I/O BAR: none\n";
        }
        // decoding is three-valued: negative is unknown, non-zero is on, zero is off.
        out += std::string("  I/O decoding: ") +
               (f.decoding < 0 ? "unknown"
                : f.decoding   ? "on"
                               : "off") +
               "\n";
        // A negative openError leaves the resource-file line out; 0 means the file opened for
        // reading and writing.
        if (f.openError >= 0)
            out += "  resource file: " + f.resourceFile + ": " +
                   (f.openError == 0
                        ? std::string("opens for reading and writing")
                        : std::string("cannot be opened (") + std::strerror(f.openError) + ")") +
                   "\n";
        if (f.listed()) {
            char base[16];
            // The program's base is printed as four hex digits without the 0x prefix, unlike the
            // BAR line.
            std::snprintf(base, sizeof base, "%04X", f.base);
            out += "  program: card " + std::to_string(f.cardIndex) + ", base " + base + "\n";
        } else {
            out += "  program: not listed\n";
        }
        out += std::string("  status: ") + accessWord(f.access);
        const std::string reason = accessReason(f, scan);
        out += reason.empty() ? "\n" : ": " + reason + "\n";
    }
    // reachableCount may be smaller than the number of functions listed.
    out += "\n" + std::to_string(scan.reachableCount()) + " of " +
           std::to_string(scan.functions.size()) + " card(s) usable.\n";
    return out;
}

// Absent facts become null; vendor and device are hex strings, while io_base and base are decimal
// numbers.
std::string diagnosisJson(const CardScan& scan) {
    std::string out =
        "{\n  \"sysfs\": " + jsonString(scan.root) + ",\n  \"root_refused\": " +
        (scan.rootRefusal.empty() ? "null" : jsonString(scan.rootRefusal)) +
        ",\n  \"devices_error\": " +
        (scan.devicesError == 0 ? "null" : jsonString(std::strerror(scan.devicesError))) +
        ",\n  \"lockdown\": " + (scan.lockdown.empty() ? "null" : jsonString(scan.lockdown)) +
        ",\n  \"usable\": " + std::to_string(scan.reachableCount()) + ",\n  \"functions\": [";
    // sep is empty only before the first element, so a comma precedes every later one.
    const char* sep = "";
    for (const PciFunction& f : scan.functions) {
        out += sep;
        sep = ",";
        // io_size is null for an unlisted BAR and 0 when there is no I/O BAR, even if start and
        // end hold values.
        out += "\n    {\"address\": " + jsonString(f.address) +
               ", \"vendor\": " + jsonString(hex(f.vendorId, 4)) +
               ", \"device\": " + jsonString(hex(f.deviceId, 4)) +
               ", \"model\": " + jsonString(modelName(f.deviceId)) +
               ", \"io_bar\": " + (f.ioBar >= 0 ? std::to_string(f.ioBar) : "null") +
               ", \"io_base\": " + (f.ioUnlisted ? "null" : std::to_string(f.ioStart)) +
               ", \"io_size\": " +
               (f.ioUnlisted
                    ? "null"
                    : std::to_string(f.ioEnd >= f.ioStart && f.ioBar >= 0 ? f.ioEnd - f.ioStart + 1
                                                                          : 0)) +
               ", \"bar\": " + jsonString(barWord(f.bar)) +
               ", \"bar_assigned\": " + (f.bar == BarState::Assigned ? "true" : "false") +
               ", \"io_decoding\": " +
               (f.decoding < 0 ? "null"
                : f.decoding   ? "true"
                               : "false") +
               ", \"resource_file\": " + jsonString(f.resourceFile) +
               ", \"can_open\": " + (f.openError == 0 ? "true" : "false") +
               ", \"status\": " + jsonString(accessWord(f.access)) +
               ", \"reason\": " + jsonString(accessReason(f, scan)) +
               ", \"card_index\": " + (f.listed() ? std::to_string(f.cardIndex) : "null") +
               ", \"base\": " + (f.listed() ? std::to_string(f.base) : "null") + "}";
    }
    // With no functions the array closes on the same line as "[", giving "[]".
    out += scan.functions.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// A non-negative `got` marks a short read and `error` is then ignored; only a negative `got` uses
// strerror(error).
std::string readFailure(const PciFunction& f, int error, long got, int width) {
    if (got >= 0)
        return "reading from " + f.resourceFile + " gave " + std::to_string(got) + " of " +
               std::to_string(width) + " bytes";
    return "reading from " + f.resourceFile + " failed: " + std::strerror(error);
}

// A reported lockdown takes precedence in the explanation; EPERM without one gets a hedged hint,
// and other errors get no suffix.
std::string writeFailure(const PciFunction& f, const CardScan& scan, int error) {
    std::string out = "writing to " + f.resourceFile + " failed: " + std::strerror(error);
    if (scan.lockedDown())
        out += "; kernel lockdown (" + scan.lockdown + ") forbids port I/O through sysfs";
    else if (error == EPERM)
        out += "; the kernel refuses port I/O through sysfs (kernel lockdown?)";
    return out;
}

} // namespace kordrv
