#pragma once

#include <QByteArray>

#include <istream>
#include <memory>

// One line of `in` without its ending; false when nothing at all could be read.
bool ReadLineBytes(std::istream& in, QByteArray& line);

// Turns echo off on the interactive terminal for its lifetime; each system keeps its own state.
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
