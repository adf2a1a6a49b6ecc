#pragma once

#include <QByteArray>

#include <istream>
#include <memory>

#include "tools/password_prompt.h"

// Longest line read as a password, far beyond any password anyone types, so that a stream without
// a line end (a file or a device given by mistake) is refused without being held in memory. A
// longer line is refused without reading the rest of it.
inline constexpr qsizetype LongestPasswordLine = 64 * 1024 * 1024;

enum class LineRead { Line, Nothing, TooLong };

// One line of `in` without its ending, of at most `longest` bytes.
LineRead ReadLineBytes(std::istream& in, QByteArray& line, qsizetype longest);

// Turns echo off on the interactive terminal for its lifetime, and turns it back on however the
// tool ends meanwhile: normally, by an exception, or by Ctrl+C, Ctrl+\ or another signal that
// ends it; stopped (Ctrl+Z), it gives the echo back until it is continued. Each system keeps
// its own state.
class EchoOff {
  public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
