#include "cli/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32 bar_cells = 40;

} // namespace

ProgressBar::ProgressBar(const char* label, int32 total)
    : fLabel(label), fTotal(total > 0 ? total : 1), fShown(isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::finish()
{
    if (fShown && fLastCells >= 0)
        std::fputc('\n', stderr);
    fShown = false;
}

void ProgressBar::update(int32 done)
{
    if (!fShown)
        return;
    const int32 cells = static_cast<int32>(int64(done) * bar_cells / fTotal);
    const int32 percent = static_cast<int32>(int64(done) * 100 / fTotal);
    // Redraw only on a visible change: a terminal is slow next to a frame.
    if (cells == fLastCells && percent == fLastPercent)
        return;
    fLastCells = cells;
    fLastPercent = percent;
    const std::string bar = std::string(cells, '#') + std::string(bar_cells - cells, '.');
    std::fprintf(stderr, "\r%s [%s] %3d%% %d/%d", fLabel, bar.c_str(), percent, done, fTotal);
    std::fflush(stderr);
}
