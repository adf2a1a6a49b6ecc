#pragma once

#include <QString>

#include <memory>

// Keeps a file from being read while it lives: on Linux its permission bits are cleared, on
// Windows (where a test cannot count on a deny rule being enforced) it is held open with no
// sharing, as a program that has it open for itself does.
class UnreadableFile {
  public:
    explicit UnreadableFile(const QString& path);
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    ~UnreadableFile();

    // False when this process reads it anyway (root on Linux): an unprivileged process must try.
    bool StopsThisProcess() const;
    // What the reader's message says about it.
    static QString Cause();

  private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};
