#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A program the probe starts: its output goes nowhere, so that it costs the same on every run.
class ChildProcess {
  public:
    // Starts command[0] (looked up on PATH) with the probe's environment; throws on failure.
    explicit ChildProcess(const std::vector<std::string>& command);
    ~ChildProcess();  // kills the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The peak resident set so far (VmHWM), in KiB.
    std::optional<long> PeakRssKiB() const;
    // CPU time its threads have run so far, in milliseconds; unlike the wall clock it hardly
    // depends on what else the machine is doing.
    std::optional<double> CpuMs() const;
    // True once the program has ended; false if it still runs at the deadline.
    bool WaitForExit(double deadline);

  private:
    pid_t pid_ = 0;
    bool running_ = true;
};
