#pragma once
// Reading, changing and writing the bench file, for kordrv-sim and the program's bench window
// alike: one setting changed at a time, the file replaced whole so that no reader sees half.

#include "BenchState.h"

#include <sys/types.h>

#include <ctime>
#include <string>

namespace kordrv {

// What tells one version of the file from another: a file replaced has another inode, one
// written in place another size or time.
struct BenchFileStamp {
    bool exists = false;
    ino_t ino = 0;
    off_t size = 0;
    time_t sec = 0;
    long nsec = 0;
    bool operator==(const BenchFileStamp&) const = default;
};
BenchFileStamp benchFileStamp(const std::string& path);

enum class BenchRead {
    Ok,           // `out` holds the file's bench
    Missing,      // no file: the default bench applies, and `out` holds it
    BeingWritten, // it changed while it was read, or its last line has no end yet
    Bad,          // it does not parse; `error` names the line
    Unreadable,   // it cannot be opened or read; `error` says why
};

// Reads the bench at `path`. A file whose last line lacks its newline is taken as still being
// written when `wholeLinesOnly` is set (once a good file was read: a hand-written first file
// may lack it). On anything but Ok and Missing, `out` is left as it was.
BenchRead readBenchFile(const std::string& path, BenchState& out, std::string& error,
                        bool wholeLinesOnly);

// Writes `text` beside `path` under a fresh name of its own (never a file that is already
// there, nor one a link points at), flushes it to the disk and renames it over `path`. Makes
// the folders on the way. False with `error` set when any of it failed; `path` is then as it
// was and nothing is left beside it.
bool saveBenchFile(const std::string& path, const std::string& text, std::string& error);

// One setting for card `card` (counted from 1) as its own, or with `card` 0 for the whole bench,
// which takes back what any card had of its own for that setting.
void setInput(BenchState& bench, int card, double volts);
void setPot(BenchState& bench, int card, Pot pot, double value);
void setNoise(BenchState& bench, int card, double counts);
void setConverterStuck(BenchState& bench, int card, bool stuck);

} // namespace kordrv
