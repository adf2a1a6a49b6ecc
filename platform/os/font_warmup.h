#pragma once

#include <thread>

namespace platform {

// Reads the system's font configuration on a second core while Qt starts up, so that the first
// paint of the main window does not wait for it. Create it first thing in main().
class FontWarmUp {
  public:
    FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { Wait(); }

    // Call before the first use of a font: the font library reads its configuration afresh in
    // every thread that finds none yet, so the main thread must not overtake the second one.
    void Wait() {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::thread thread_;
};

}  // namespace platform
