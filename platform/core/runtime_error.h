#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// A runtime operation that failed. The message is for the teacher: plain Chinese
// that says what failed and why. Handlers do not catch it; the event dispatcher does.
class RuntimeError : public std::runtime_error {
  public:
    explicit RuntimeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

  private:
    QString message_;
};

}  // namespace platform
