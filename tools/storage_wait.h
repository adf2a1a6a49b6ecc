#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>

// How long the tool waits for the storage to answer one read or write of the settings file (a
// network share may stall, a USB stick be slow) before it gives up and says so.
inline constexpr std::chrono::seconds kToolStorageDeadline{15};

// Runs `step`, one read or write on the storage, so that storage which stops answering cannot
// hold the tool: it returns the step's answer, or nothing when none came within `deadline`, and
// Ctrl+C ends the tool while it waits. The step may go on waiting in the system after the tool
// has ended (on POSIX in a process of its own, which ends with the tool where the system lets
// it; on Windows on a thread), so it must own what it uses and not need the tool's terminal.
std::optional<QByteArray> RunOnStorage(const std::function<QByteArray()>& step,
                                       std::chrono::seconds deadline);
