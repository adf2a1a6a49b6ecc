#pragma once

namespace platform {

// Called first on a thread that may hang in the kernel for good (a read from storage that does
// not answer): the thread stops sharing the process's open files. A process lets go of what it
// holds open, the single-copy mark and the display connection among them, only once no thread
// shares its descriptors any more; a hung thread that shared them would keep the mark after the
// program ended, however it ended, and the next copy could not start. Linux: the thread gets a
// descriptor table of its own holding only the standard three; /proc/self/fd still shows the
// process's table, so code on that thread must not reach its own files through it. It also takes
// no signal sent to the process, so that the handler that lets go of the single-copy mark on a
// crash or SIGQUIT runs on a thread that can run it. Windows: nothing to do here; the single-copy
// mark is let go of explicitly when the program ends.
void StopSharingDescriptors();

}  // namespace platform
