#include "display/changed_tiles.h"

#include <algorithm>

#include "display/span_hashes.h"
#include "emulation/pixel_codec.h"

namespace {

// Rows lie a page or more apart, where the processor's own prefetching
// stops: a row two ahead is asked for while this one is hashed.
constexpr int32 prefetch_rows_ahead = 2;
constexpr size_t cache_line = 64;
// Four pages: enough to cover the time a line takes to come from memory.
constexpr size_t prefetch_written_bytes = 16384;
// Written pages stay open (unprotected, so hashed every frame) for this
// many frames before all are protected again. A saver's trails write the
// same rows frame after frame: each protection costs a fault per page the
// next frame writes, and an open page costs its hashing, a little less.
constexpr int32 open_frames = 16;

void prefetch(const uint8* row, size_t bytes)
{
    for (size_t i = 0; i < bytes; i += cache_line)
        __builtin_prefetch(row + i);
}

} // namespace

void ChangedTiles::compare_spans(size_t row, size_t first, size_t end)
{
    uint64* presented = &fPresented[row * fColumns];
    for (size_t t = first; t < end; t++) {
        if (presented[t] != fRowHashes[t]) {
            presented[t] = fRowHashes[t];
            fTileChanged[t] = true;
        }
    }
}

// A changed row or span whose hash equals the one it had would go
// unpresented until its tile changes again. For XXH3 the odds of that are
// about 2^-64 each: at the default settings some 200 rows and 3,500 spans
// change a frame, 40 frames a second, which makes it once in four million
// years of running, and then one tile of a screen saver lags. A copy to
// compare against, exact, costs twice the frame's memory traffic on every
// frame.
void ChangedTiles::find_changed_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom)
{
    const size_t pixel = emulation::pixel_size(frame.Format());
    const size_t row_bytes = size_t(frame.Width()) * pixel;
    fTileChanged.assign(fColumns, false);
    for (int32 y = top; y <= bottom; y++) {
        if (y + prefetch_rows_ahead < frame.Height())
            prefetch(frame.RowAt(y + prefetch_rows_ahead), row_bytes);
        // Most rows are as they were: the hash of the whole row, at the
        // speed of long inputs, settles those.
        const uint64 row_hash = hash_row(frame.RowAt(y), row_bytes);
        if (row_hash == fPresentedRows[size_t(y)])
            continue;
        fPresentedRows[size_t(y)] = row_hash;
        hash_spans(frame.RowAt(y), row_bytes, size_t(tile_width) * pixel, fRowHashes.data());
        compare_spans(size_t(y), 0, fColumns);
    }
}

// The written pages lie apart, where the processor's own prefetching stops,
// and most of their lines went cold since the last frame: the lines some
// way ahead among the written bytes, laid end to end, are asked for while
// these are hashed.
void ChangedTiles::prefetch_written(const uint8* block, size_t run, size_t at)
{
    const size_t until = fWrittenBefore[run] + (at - fWritten[run].begin) + prefetch_written_bytes;
    while (fAhead < until && fAheadRun < fWritten.size()) {
        const WrittenPages::Run& r = fWritten[fAheadRun];
        const size_t offset = r.begin + (fAhead - fWrittenBefore[fAheadRun]);
        if (offset >= r.end) {
            fAheadRun++;
            continue;
        }
        __builtin_prefetch(block + offset);
        fAhead += cache_line;
    }
}

// Only the spans on written pages can differ; each is hashed and compared.
// A span on a page written with what it held already compares equal.
void ChangedTiles::find_written_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom)
{
    const size_t pixel = emulation::pixel_size(frame.Format());
    const size_t row_bytes = size_t(frame.Width()) * pixel;
    const size_t span_bytes = size_t(tile_width) * pixel;
    const size_t stride = size_t(frame.BytesPerRow());
    fTileChanged.assign(fColumns, false);
    for (int32 y = top; y <= bottom; y++) {
        const size_t row_begin = size_t(y) * stride;
        const size_t row_end = row_begin + row_bytes;
        while (fNextWritten < fWritten.size() && fWritten[fNextWritten].end <= row_begin)
            fNextWritten++;
        for (size_t w = fNextWritten; w < fWritten.size() && fWritten[w].begin < row_end; w++) {
            const size_t first = (std::max(fWritten[w].begin, row_begin) - row_begin) / span_bytes;
            const size_t end = std::min((std::min(fWritten[w].end, row_end) - row_begin + span_bytes - 1) / span_bytes,
                fColumns);
            if (first >= end)
                continue;
            const size_t bytes = std::min(end * span_bytes, row_bytes) - first * span_bytes;
            prefetch_written(frame.RowAt(0), w, std::max(fWritten[w].begin, row_begin));
            hash_spans(frame.RowAt(y) + first * span_bytes, bytes, span_bytes, &fRowHashes[first]);
            compare_spans(size_t(y), first, end);
        }
    }
}

void ChangedTiles::start_afresh(const emulation::FrameBuffer& frame, const Layout& layout)
{
    fLayout = layout;
    fGrid.emplace(frame.Width(), frame.Height(), tile_width, tile_height);
    fColumns = size_t((frame.Width() + tile_width - 1) / tile_width);
    fPresented.assign(fColumns * size_t(frame.Height()), 0);
    fPresentedRows.assign(size_t(frame.Height()), 0);
    fRowHashes.resize(fColumns);
    fPages.reset();
    if (fFinding == Finding::written_pages && frame.Height() > 0) {
        const size_t bytes = size_t(frame.BytesPerRow()) * size_t(frame.Height() - 1)
            + size_t(frame.Width()) * emulation::pixel_size(frame.Format());
        fPages = WrittenPages::watch(frame.RowAt(0), bytes);
    }
    fStale = true;
}

const std::vector<clipping_rect>& ChangedTiles::collect(const emulation::FrameBuffer& frame)
{
    const Layout layout { frame.Width(), frame.Height(), frame.Format(), frame.BytesPerRow(), frame.RowAt(0) };
    if (fLayout != layout)
        start_afresh(frame, layout);
    if (fWholeFrames > 0 && !fStale) {
        // Nothing is read, and the pages stay open; the frame after these
        // starts afresh.
        fWholeFrames--;
        fCompared = false;
        fStale = fAfterWhole = fWholeFrames == 0;
        fGrid->MarkAll();
        return fGrid->Take();
    }
    // Taken before any hashing, so that what is written from here on is
    // told next time.
    // After whole frames, nearly every page is written again: protecting
    // them would cost a fault each, more than hashing them all once more.
    const bool protect = (fStale && !fAfterWhole) || ++fOpenFrames >= open_frames;
    if (protect)
        fOpenFrames = 0;
    fAfterWhole = false;
    const bool told = fPages != nullptr
        && fPages->take(fWritten, protect ? WrittenPages::Then::protect_again : WrittenPages::Then::leave_open);
    if (fPages != nullptr && !told) {
        // The kernel failed us: every row from now on.
        fPages.reset();
        fPresentedRows.assign(fPresentedRows.size(), 0);
        fStale = true;
    }
    // Spans compared on written pages leave their rows' hashes behind: a
    // fresh start must not trust those.
    if (fStale && fPages != nullptr)
        fPresentedRows.assign(fPresentedRows.size(), 0);
    // A fresh start hashes the frame too, for the next one to compare with.
    fCompared = !fStale;
    if (fStale)
        fWholeFrames = 0;
    const bool written_only = told && !fStale;
    fNextWritten = 0;
    if (written_only) {
        fWrittenBefore.resize(fWritten.size());
        size_t before = 0;
        for (size_t i = 0; i < fWritten.size(); i++) {
            fWrittenBefore[i] = before;
            before += fWritten[i].end - fWritten[i].begin;
        }
        fAhead = 0;
        fAheadRun = 0;
    }
    size_t changed = 0;
    for (int32 top = 0; top < frame.Height(); top += tile_height) {
        const int32 bottom = std::min(top + tile_height, frame.Height()) - 1;
        if (written_only)
            find_written_tiles(frame, top, bottom);
        else
            find_changed_tiles(frame, top, bottom);
        for (size_t t = 0; t < fColumns && !fStale; t++) {
            if (!fTileChanged[t])
                continue;
            changed++;
            const int32 left = int32(t) * tile_width;
            fGrid->Mark(clipping_rect { left, top, std::min(left + tile_width, frame.Width()) - 1, bottom });
        }
    }
    const size_t tiles = fColumns * size_t((frame.Height() + tile_height - 1) / tile_height);
    // More than half of the tiles.
    if (fCompared && changed * 2 > tiles)
        fWholeFrames = whole_frames;
    if (fStale)
        fGrid->MarkAll();
    fStale = false;
    return fGrid->Take();
}
