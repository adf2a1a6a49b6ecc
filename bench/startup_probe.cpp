// Starts a reference program and the launcher alternately on the X display ($DISPLAY) and
// reports, as medians over the runs, the time from exec until the first top-level window is
// mapped and until the program first draws into it, the CPU time it used until then, the peak
// resident set once it has settled, and for the launcher the time from a click (through xdotool) to
// the window it opens.
//
// startup_probe [--pairs N] [--settle MS] [--dump DIR] [--click NAME:X,Y[:X,Y]]...
//               REFERENCE PROGRAM
//
// A click is at X,Y of the program's first window; the optional second point, in the window
// the click opened, closes that window again before the next click.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_windows.h"

namespace {

constexpr double kStartTimeoutMs = 10000;
constexpr double kClickTimeoutMs = 5000;
constexpr double kHoverMs = 150;  // lets a picture button finish its hover look
constexpr int kParkX = 2, kParkY = 2;

struct Point {
    int x = 0, y = 0;
};

struct Click {
    std::string name;
    Point at;
    std::optional<Point> close;
};

struct Options {
    int pairs = 11;
    double settleMs = 300;
    std::string dumpDir;
    std::vector<Click> clicks;
    std::string reference, program;
};

// Samples of one program, by measure name; a failed run leaves its measures out.
using Samples = std::map<std::string, std::vector<double>>;

void Usage() {
    std::fprintf(stderr,
                 "usage: startup_probe [--pairs N] [--settle MS] [--dump DIR] "
                 "[--click NAME:X,Y[:X,Y]]... REFERENCE PROGRAM\n");
    std::exit(2);
}

Click ParseClick(const std::string& text) {
    Click click;
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        Usage();
    click.name = text.substr(0, colon);
    Point close;
    const int fields = std::sscanf(text.c_str() + colon + 1, "%d,%d:%d,%d", &click.at.x,
                                   &click.at.y, &close.x, &close.y);
    if (fields != 2 && fields != 4)
        Usage();
    if (fields == 4)
        click.close = close;
    return click;
}

Options ParseOptions(int argc, char* argv[]) {
    Options options;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--pairs" && hasValue)
            options.pairs = std::atoi(argv[++i]);
        else if (word == "--settle" && hasValue)
            options.settleMs = std::atof(argv[++i]);
        else if (word == "--dump" && hasValue)
            options.dumpDir = argv[++i];
        else if (word == "--click" && hasValue)
            options.clicks.push_back(ParseClick(argv[++i]));
        else if (word.starts_with("--"))
            Usage();
        else
            programs.push_back(word);
    }
    if (programs.size() != 2 || options.pairs < 1)
        Usage();
    options.reference = programs[0];
    options.program = programs[1];
    return options;
}

// Clicks, then waits for the window the click opens and for its first paint.
void MeasureClick(ProgramWindows& windows, ProgramWindows::Window main, const Click& click,
                  double settleMs, Samples& samples) {
    windows.Locate(main);
    windows.MovePointer(main.x + click.at.x, main.y + click.at.y);
    windows.Idle(NowMs() + kHoverMs);
    const double clicked = NowMs();
    // Not waited for here: the probe must be reading the display while the program answers.
    ChildProcess xdotool({"xdotool", "click", "1"});
    auto opened = windows.WaitForNewWindow(clicked + kClickTimeoutMs);
    if (!opened) {
        std::fprintf(stderr, "%s: no window opened within %.0f ms\n", click.name.c_str(),
                     kClickTimeoutMs);
        return;
    }
    const auto painted = windows.WaitForPaint(opened->id, clicked + kClickTimeoutMs);
    samples[click.name + " click -> mapped"].push_back(opened->mappedAt - clicked);
    if (painted) {
        samples[click.name + " click -> painted"].push_back(*painted - clicked);
        samples[click.name + " mapped -> painted"].push_back(*painted - opened->mappedAt);
    }
    windows.Idle(NowMs() + settleMs);
    xdotool.WaitForExit(NowMs() + kClickTimeoutMs);
    if (click.close) {
        windows.Locate(*opened);
        windows.MovePointer(opened->x + click.close->x, opened->y + click.close->y);
        windows.Idle(NowMs() + kHoverMs);
        ChildProcess closing({"xdotool", "click", "1"});
        windows.WaitForUnmap(opened->id, NowMs() + kClickTimeoutMs);
        closing.WaitForExit(NowMs() + kClickTimeoutMs);
        windows.Idle(NowMs() + settleMs);
    }
}

void MeasureRun(ProgramWindows& windows, const std::string& program, const Options& options,
                const std::vector<Click>& clicks, const std::string& dumpPath, Samples& samples) {
    windows.MovePointer(kParkX, kParkY);
    windows.Idle(NowMs() + 50);

    const double started = NowMs();
    ChildProcess child({program});
    windows.Follow(child.pid());
    const auto main = windows.WaitForNewWindow(started + kStartTimeoutMs);
    const auto painted =
        main ? windows.WaitForPaint(main->id, started + kStartTimeoutMs) : std::nullopt;
    if (!main || !painted) {
        std::fprintf(stderr, "%s: no window painted within %.0f ms\n", program.c_str(),
                     kStartTimeoutMs);
        return;
    }
    const std::optional<double> cpu = child.CpuMs();
    if (!dumpPath.empty())
        windows.SaveArea(*main, dumpPath);
    windows.Idle(*painted + options.settleMs);
    const std::optional<long> peak = child.PeakRssKiB();

    samples["window mapped (ms)"].push_back(main->mappedAt - started);
    samples["first paint (ms)"].push_back(*painted - started);
    if (cpu)
        samples["CPU to paint (ms)"].push_back(*cpu);
    if (peak)
        samples["peak RSS (MiB)"].push_back(static_cast<double>(*peak) / 1024.0);

    for (const Click& click : clicks)
        MeasureClick(windows, *main, click, options.settleMs, samples);

    windows.CloseAll();
    if (!child.WaitForExit(NowMs() + 2000))
        std::fprintf(stderr, "%s did not end when its windows were closed\n", program.c_str());
    windows.Idle(NowMs() + 100);
}

std::optional<double> Median(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintSummary(const Options& options, const std::string& display, const Samples& reference,
                  const Samples& program) {
    std::printf("Start-up on %s, %d pairs (reference, then chengling), medians:\n", display.c_str(),
                options.pairs);
    std::printf("  %-22s %10s %10s %8s %s\n", "", "reference", "chengling", "ratio", "runs");
    for (const char* measure :
         {"window mapped (ms)", "first paint (ms)", "CPU to paint (ms)", "peak RSS (MiB)"}) {
        const auto find = [measure](const Samples& samples) {
            const auto found = samples.find(measure);
            return found == samples.end() ? std::vector<double>{} : found->second;
        };
        const auto ours = find(program), floor = find(reference);
        const auto a = Median(floor), b = Median(ours);
        if (!a || !b) {
            std::printf("  %-22s no measurement\n", measure);
            continue;
        }
        std::printf("  %-22s %10.1f %10.1f %8.3f %zu+%zu\n", measure, *a, *b, *b / *a, floor.size(),
                    ours.size());
    }
    if (options.clicks.empty())
        return;
    std::printf("Clicks in chengling (ms from starting xdotool click), medians:\n");
    for (const Click& click : options.clicks) {
        for (const char* step : {" click -> mapped", " click -> painted", " mapped -> painted"}) {
            const auto found = program.find(click.name + step);
            const auto median = found == program.end() ? std::nullopt : Median(found->second);
            if (median)
                std::printf("  %-30s %8.1f  (%zu runs)\n", (click.name + step).c_str(), *median,
                            found->second.size());
            else
                std::printf("  %-30s no measurement\n", (click.name + step).c_str());
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const Options options = ParseOptions(argc, argv);
    try {
        ProgramWindows windows;
        Samples reference, program;
        for (int pair = 0; pair < options.pairs; ++pair) {
            const bool dump = pair == 0 && !options.dumpDir.empty();
            MeasureRun(windows, options.reference, options, {},
                       dump ? options.dumpDir + "/reference.ppm" : "", reference);
            MeasureRun(windows, options.program, options, options.clicks,
                       dump ? options.dumpDir + "/chengling.ppm" : "", program);
        }
        PrintSummary(options, windows.displayName(), reference, program);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "startup_probe: %s\n", failure.what());
        return 1;
    }
    return 0;
}
