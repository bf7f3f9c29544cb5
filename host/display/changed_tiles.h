#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "display/written_pages.h"
#include "emulation/frame_buffer.h"
#include "emulation/tile_grid.h"

// What changed in a frame since the last one presented. Every row is kept as
// a 64-bit hash, and every row of a tile as a hash of its span of pixels, not
// as a copy: the frame is read once, nothing is copied, and a tile changed
// when the hash of one of its spans did. A saver changes a few per cent of its screen per frame at
// the default settings; uploading only those tiles costs the X server far
// less than the whole window.
//
// Where the kernel tells which pages of the frame were written since the
// last collect, only the spans on those pages are hashed: a saver writes a
// small part of its frame, but enough rows of it that reading every row to
// find the written ones costs more than the rest of a frame.
//
// A frame of which more than half changed is followed by more of the same
// (a swarm of hundreds of long trails): the next whole_frames are presented
// whole, unread, which costs the X server less than their many tiles and
// spares the hashing of nearly every page. Then a frame starts afresh and
// the next one tells whether it goes on.
class ChangedTiles {
public:
    static constexpr int32 tile_width = 64;
    static constexpr int32 tile_height = 16;
    static constexpr int32 whole_frames = 40; // a second

    enum class Finding {
        // The written pages where the kernel tells them, else every row.
        written_pages,
        // Every row hashed.
        every_row,
    };

    explicit ChangedTiles(Finding finding = Finding::written_pages) : fFinding(finding) {}

    // The changed areas, in whole tiles cut to the frame, runs of changed
    // tiles in a row of tiles merged into one. All of the frame the first
    // time, after forget(), and when its layout changed.
    const std::vector<clipping_rect>& collect(const emulation::FrameBuffer& frame);
    void forget() { fStale = true; }
    // The frame's memory was given back and taken anew, perhaps at the same
    // address: its pages are watched afresh.
    void replaced()
    {
        fLayout.reset();
        fStale = true;
    }
    // Whether the last collect compared, rather than starting afresh.
    bool compared() const { return fCompared; }
    // Whether the kernel tells the written pages of the frame at hand.
    bool watches_pages() const { return fPages != nullptr; }

private:
    struct Layout {
        int32 width;
        int32 height;
        color_space format;
        int32 bytes_per_row;
        // Other memory is other pages to watch.
        const uint8* bits;
        bool operator==(const Layout&) const = default;
    };

    void start_afresh(const emulation::FrameBuffer& frame, const Layout& layout);
    void find_changed_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom);
    void find_written_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom);
    void prefetch_written(const uint8* block, size_t run, size_t at);
    void compare_spans(size_t row, size_t first, size_t end);

    Finding fFinding;
    std::optional<Layout> fLayout;
    std::unique_ptr<WrittenPages> fPages;
    std::vector<WrittenPages::Run> fWritten;
    size_t fNextWritten = 0; // the first run not wholly above the rows at hand
    // Where each run starts among the written bytes laid end to end, and how
    // far into those the lines were asked for, in which run.
    std::vector<size_t> fWrittenBefore;
    size_t fAhead = 0;
    size_t fAheadRun = 0;
    int32 fOpenFrames = 0;  // collects since the pages were last protected
    int32 fWholeFrames = 0; // frames still to present whole, unread
    bool fAfterWhole = false;
    bool fStale = true;
    bool fCompared = false;
    std::optional<emulation::TileGrid> fGrid;
    size_t fColumns = 0;
    // What was presented: a hash per column of tiles, row by row.
    std::vector<uint64> fPresented;
    std::vector<uint64> fPresentedRows; // a hash per row
    std::vector<uint64> fRowHashes;
    std::vector<bool> fTileChanged; // in the row of tiles at hand
};
