#include "cli/progress_line.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int widest_bar = 40;
constexpr int narrowest_bar = 10;
constexpr int32 tenths_from = 1000; // frames

double rate(const ProgressState& s) { return s.elapsed > 0 ? s.done / s.elapsed : 0; }

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string time_left(const ProgressState& s)
{
    if (s.done >= s.total)
        return "0:00 left";
    if (s.done <= 0 || s.elapsed <= 0)
        return "--:-- left";
    return clock_time((s.total - s.done) / rate(s)) + " left";
}

std::string bar(const ProgressState& s, int cells)
{
    const int full = s.total > 0 ? static_cast<int>(int64(s.done) * cells / s.total) : 0;
    return "[" + std::string(full, '#') + std::string(cells - full, '.') + "]";
}

// Rounded down, so that 100% means done; tenths on long runs, where a whole
// per cent can take a while.
std::string percent(const ProgressState& s)
{
    if (s.total <= 0)
        return "  0%";
    // The integer divisions are the rounding down.
    if (s.total < tenths_from)
        return format("%3.0f%%", double(int64(s.done) * 100 / s.total));   // NOLINT(bugprone-integer-division)
    return format("%5.1f%%", double(int64(s.done) * 1000 / s.total) / 10); // NOLINT(bugprone-integer-division)
}

// The parts after the bar, most telling first: the last ones go when the line
// is too narrow.
std::vector<std::string> parts(const ProgressState& s)
{
    return {
        percent(s),
        std::to_string(s.done) + "/" + std::to_string(s.total),
        time_left(s),
        format("%.0f fps", rate(s)),
        clock_time(s.elapsed) + " elapsed",
    };
}

} // namespace

std::string clock_time(double seconds)
{
    const int64 total = seconds > 0 ? static_cast<int64>(std::floor(seconds)) : 0;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
            static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
            static_cast<long long>(total % 60));
    return text;
}

std::string progress_line(const char* label, const ProgressState& state, int columns)
{
    const int room = columns - 1;
    std::vector<std::string> rest = parts(state);
    while (!rest.empty()) {
        std::string tail;
        for (const std::string& part : rest)
            tail += "  " + part;
        const int head = static_cast<int>(std::string(label).size()) + 1; // label and a space
        const int cells = std::min(widest_bar, room - head - 2 - static_cast<int>(tail.size()));
        if (cells >= narrowest_bar)
            return label + std::string(" ") + bar(state, cells) + tail;
        // No room for a bar: the figures alone, as many as fit.
        std::string figures = label + std::string(":") + tail;
        if (static_cast<int>(figures.size()) <= room && rest.size() >= 2)
            return figures;
        rest.pop_back();
    }
    // Narrower than anything useful: the per cent alone, if even that fits.
    const std::string alone = percent(state);
    return static_cast<int>(alone.size()) <= room ? alone : std::string();
}

std::string progress_summary(const char* label, const ProgressState& state)
{
    return std::string(label) + ": " + std::to_string(state.done) + " of " + std::to_string(state.total) + " frames in "
        + format("%.2f s", state.elapsed) + ", " + format("%.0f frames a second", rate(state));
}
