/*
 * Reads the bench file whole and parses it only if its stamp and length stayed the same across the
 * read, so a reader never acts on a file that was being replaced or rewritten. Saving writes a
 * fresh temporary file beside the target, syncs it and renames it over the target in one step. The
 * setters change one setting in a BenchState in memory, either as one card's own value or for the
 * whole bench.
 */
#include "BenchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kordrv {
namespace {

// Creates each folder before every '/' with mode 0755 and accepts one that already exists.
// Starting at 1 skips the root. For "a/b/c.txt" it makes "a" then "a/b", never the last part.
bool makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/' && ::mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

BenchFileStamp benchFileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

BenchRead readBenchFile(const std::string& path, BenchState& out, std::string& error,
                        bool wholeLinesOnly) {
    // The stamp is taken before opening, so a file replaced or rewritten during the read shows up
    // in the comparison below.
    const BenchFileStamp before = benchFileStamp(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            out = BenchState{};
            return BenchRead::Missing;
        }
        error = std::strerror(errno);
        return BenchRead::Unreadable;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return BenchRead::Unreadable;
        }
        if (n == 0)
            break;
        text.append(buf, size_t(n));
        // Reading stops past 1 << 20 bytes, so an endless or huge file is never buffered whole.
        if (text.size() > 1 << 20) {
            ::close(fd);
            error = "larger than 1 MiB: not a bench file";
            return BenchRead::Bad;
        }
    }
    ::close(fd);
    // A rename gives another inode, and an in-place write changes the size or time. A byte count
    // unequal to the size seen before means it was truncated or grew between stat and read.
    if (!(benchFileStamp(path) == before) || size_t(before.size) != text.size())
        return BenchRead::BeingWritten;
    if (wholeLinesOnly && (text.empty() || text.back() != '\n'))
        return BenchRead::BeingWritten;
    // Parsing into a fresh state leaves `out` untouched when parsing fails.
    BenchState next;
    if (!parseBench(text, next, &error))
        return BenchRead::Bad;
    out = next;
    return BenchRead::Ok;
}

bool saveBenchFile(const std::string& path, const std::string& text, std::string& error) {
    if (!makeParents(path)) {
        error = std::strerror(errno);
        return false;
    }
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = std::string("cannot create a file beside it: ") + std::strerror(errno);
        return false;
    }
    // The umask can only be read by setting it, so it is restored at once. mkstemp creates the
    // file as 0600; with umask 022 it becomes 0644, as a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // The sync comes before the rename, so the name never points at data still unwritten.
    ok = ok && ::fsync(fd) == 0;
    // Keeps the first errno, because later calls may overwrite it. A write returning 0 leaves no
    // errno, hence EIO.
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        error = std::strerror(saved != 0 ? saved : EIO);
    }
    return ok;
}

namespace {

// `value` for card `card` (from 1) as its own, or with 0 for the whole bench, taking back what
// any card had of its own; `ownOf` names the setting among a card's own.
template <typename T, typename OwnOf>
void setFor(BenchState& bench, int card, T& benchValue, OwnOf ownOf, T value) {
    // Cards count from 1, so card 2 is index 1; .at throws std::out_of_range for a card beyond the
    // list.
    if (card > 0) {
        ownOf(bench.cards.at(size_t(card - 1)).own) = value;
        return;
    }
    // For card 0 or below, each card's own value is reset, so the bench value applies to all of
    // them.
    benchValue = value;
    for (auto& c : bench.cards)
        ownOf(c.own).reset();
}

} // namespace

void setInput(BenchState& bench, int card, double volts) {
    setFor(
        bench, card, bench.inputVolts, [](CardSettings & o) -> auto& { return o.inputVolts; },
        volts);
}

void setPot(BenchState& bench, int card, Pot pot, double value) {
    const int i = int(pot);
    setFor(
        bench, card, bench.pots[i], [i](CardSettings & o) -> auto& { return o.pots[i]; }, value);
}

void setNoise(BenchState& bench, int card, double counts) {
    setFor(
        bench, card, bench.noiseCounts, [](CardSettings & o) -> auto& { return o.noiseCounts; },
        counts);
}

void setConverterStuck(BenchState& bench, int card, bool stuck) {
    setFor(
        bench, card, bench.converterStuck,
        [](CardSettings & o) -> auto& { return o.converterStuck; }, stuck);
}

} // namespace kordrv
