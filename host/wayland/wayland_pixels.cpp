/*
 * Shows a drawn canvas on a Wayland surface through shared-memory buffers. Drawing goes to one
 * private canvas that take() allocates; show() picks a buffer the compositor does not hold, copies
 * into it what changed since that buffer was last sent, and commits it. Each buffer keeps its own
 * list of missed areas, as frames alternate between buffers. Release and frame events come on a
 * queue of this object's own, which it dispatches itself. take() drops the canvas and all buffers,
 * so earlier pointers into them end there.
 */
#include "wayland/wayland_pixels.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "display/row_stride.h"
#include "wayland/wayland_client.h"

// One wl_buffer and its mapping. Its address is the release listener's `data`, so it is held by
// pointer and must outlive the wl_buffer.
struct WaylandPixels::Buffer {
    wl_buffer* buffer = nullptr;
    uint8* bits = nullptr;
    size_t size = 0;
    bool held = false; // by the compositor, until it releases it
    // What was sent from other buffers since this one was last sent.
    std::vector<WindowArea> behind;
    // A new buffer has none of the canvas yet, so its first use copies everything. While this is
    // set, `behind` need not be kept.
    bool all_behind = true;
};

namespace {

// The one the compositor shows, one on its way and one spare: it releases a
// buffer when the next one replaces it, or sooner.
constexpr size_t most_buffers = 3;
// Past this many areas behind, a buffer is copied whole.
constexpr size_t most_areas_behind = 4096;
constexpr uint32_t surface_damage_buffer_since = 4;
constexpr int32 bytes_per_pixel = 4;
// What a buffer copies to catch up, in tiles of this size.
constexpr int32 copy_tile_width = 64;
constexpr int32 copy_tile_height = 16;
// The damage goes as one rectangle per band of rows this high: a compositor
// repaints each damaged rectangle on its own, and many small ones cost it
// more than a few that cover some pixels that did not change.
constexpr int32 damage_band_height = 64;

void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        static_cast<WaylandPixels*>(data)->set_shm(
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
}

void registry_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener { registry_global, registry_global_remove };

// Runs when the queue is dispatched, in take_events() or in free_buffer()'s wait.
void buffer_release(void* data, wl_buffer*) { static_cast<WaylandPixels::Buffer*>(data)->held = false; }

const wl_buffer_listener buffer_listener { buffer_release };

void frame_callback_done(void* data, wl_callback*, uint32_t) { static_cast<WaylandPixels*>(data)->frame_done(); }

const wl_callback_listener frame_listener { frame_callback_done };

// Objects made through the wrapper belong to `queue` from the start, so none of their events can
// land on another queue first. The wrapped proxy keeps its own queue. The caller owns the wrapper.
template <typename T> T* on_queue(T* proxy, wl_event_queue* queue)
{
    T* wrapper = static_cast<T*>(wl_proxy_create_wrapper(proxy));
    if (wrapper == nullptr)
        throw std::runtime_error("cannot use the Wayland connection: out of memory");
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    return wrapper;
}

// What covers `areas`: in each band of rows, the span of the areas in it.
std::vector<WindowArea> damage_bands(const std::vector<WindowArea>& areas, int32 height)
{
    struct Band {
        int32 left = INT32_MAX;
        int32 top = INT32_MAX;
        int32 right = INT32_MIN;
        int32 bottom = INT32_MIN;
    };
    // Rounded up so that a part band counts: height 100 gives (100 + 63) / 64 = 2 bands.
    std::vector<Band> bands(size_t((height + damage_band_height - 1) / damage_band_height));
    for (const WindowArea& r : areas) {
        if (r.w <= 0 || r.h <= 0)
            continue;
        // An area at y 60 and 10 high ends at row 69, so it touches bands 0 and 1: rows 60 to 63
        // go to the first, 64 to 69 to the second. Just the lower edge is clipped, so areas must
        // start inside the frame.
        const int32 last = std::min(r.y + r.h - 1, height - 1);
        for (int32 b = r.y / damage_band_height; b <= last / damage_band_height; b++) {
            Band& band = bands[size_t(b)];
            band.left = std::min(band.left, r.x);
            band.right = std::max(band.right, r.x + r.w);
            band.top = std::min(band.top, std::max(r.y, b * damage_band_height));
            band.bottom = std::max(band.bottom, std::min(last + 1, (b + 1) * damage_band_height));
        }
    }
    std::vector<WindowArea> damage;
    for (const Band& band : bands) {
        // A band no area touched still has its left at the maximum and its right at the minimum,
        // and is left out.
        if (band.left < band.right)
            damage.push_back(WindowArea { band.left, band.top, band.right - band.left, band.bottom - band.top });
    }
    return damage;
}

} // namespace

WaylandPixels::WaylandPixels(wl_display* display, wl_surface* surface, WindowSize window_size)
    : fDisplay(display), fSurface(surface), fWindowSize(std::move(window_size))
{
    fQueue.reset(wl_display_create_queue(fDisplay));
    if (fQueue == nullptr)
        throw std::runtime_error("cannot use the Wayland connection: out of memory");
    try {
        // The registry is made from this wrapper, and wl_shm, its pools and their buffers inherit
        // the queue in turn. That is how the buffers' release events reach fQueue.
        fDisplayOnQueue.reset(on_queue(fDisplay, fQueue.get()));
        fSurfaceOnQueue.reset(on_queue(fSurface, fQueue.get()));
        wl_registry* registry = wl_display_get_registry(fDisplayOnQueue.get());
        wl_registry_add_listener(registry, &registry_listener, this);
        const int done = wl_display_roundtrip_queue(fDisplay, fQueue.get());
        wl_registry_destroy(registry);
        if (done < 0)
            wayland_display_lost(fDisplay);
        if (fShm == nullptr)
            throw std::runtime_error("the Wayland compositor offers no shared-memory buffers (wl_shm)");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the ordered
        // teardown is done here.
        release();
        throw;
    }
}

WaylandPixels::~WaylandPixels() { release(); }

void WaylandPixels::release()
{
    // Everything attached to the queue has to go before the queue itself. The flush sends the
    // destroy requests made so far. This also runs from a constructor that failed halfway, so each
    // step must cope with what was never made.
    drop_buffers();
    drop_canvas();
    fFrame.reset();
    fShm.reset();
    fSurfaceOnQueue.reset();
    fDisplayOnQueue.reset();
    if (fQueue != nullptr) {
        wl_display_flush(fDisplay);
        fQueue.reset();
    }
}

void WaylandPixels::drop_buffers()
{
    for (const std::unique_ptr<Buffer>& b : fBuffers) {
        // The compositor keeps what it was last given until the next commit.
        wl_buffer_destroy(b->buffer);
        munmap(b->bits, b->size);
    }
    fBuffers.clear();
}

void WaylandPixels::drop_canvas()
{
    if (fCanvas != nullptr)
        munmap(fCanvas, fCanvasSize);
    fCanvas = nullptr;
    fCanvasSize = 0;
}

namespace {

// Shared memory of `size` bytes, zero, which is black.
uint8* shared_memory(size_t size, int* fd_out)
{
    const int fd = memfd_create("moteswarm-frame", MFD_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a frame buffer for the window");
    if (ftruncate(fd, off_t(size)) != 0) {
        // close() may change errno, so the error is saved first.
        const int error = errno;
        close(fd);
        throw std::system_error(error, std::generic_category(), "cannot make a frame buffer for the window");
    }
    void* bits = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (bits == MAP_FAILED) {
        const int error = errno;
        close(fd);
        throw std::system_error(error, std::generic_category(), "cannot map a frame buffer for the window");
    }
    // A mapping outlives its descriptor. The canvas is never sent and needs none, while a buffer
    // needs it to make its pool.
    if (fd_out != nullptr)
        *fd_out = fd;
    else
        close(fd);
    return static_cast<uint8*>(bits);
}

} // namespace

WaylandPixels::Buffer& WaylandPixels::new_buffer()
{
    const int32 pitch = fLayout.pitch;
    auto b = std::make_unique<Buffer>();
    b->size = size_t(pitch) * size_t(fLayout.height);
    int fd = -1;
    b->bits = shared_memory(b->size, &fd);
    wl_shm_pool* pool = wl_shm_create_pool(fShm.get(), fd, int32_t(b->size));
    // XRGB8888 has the byte order of B_RGB32 on a little-endian machine, so canvas rows can be
    // copied as they are.
    b->buffer = wl_shm_pool_create_buffer(pool, 0, fLayout.width, fLayout.height, pitch, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the memory; neither the pool nor the descriptor is needed again.
    wl_shm_pool_destroy(pool);
    close(fd);
    // The address stays valid when `b` moves into fBuffers, as just the owning pointer moves.
    wl_buffer_add_listener(b->buffer, &buffer_listener, b.get());
    fBuffers.push_back(std::move(b));
    return *fBuffers.back();
}

void WaylandPixels::wanted_size(int32* width, int32* height) const
{
    // A tiling compositor gives even a window of fixed size a whole tile:
    // the buffer keeps its size, and the compositor places it.
    if (fKeepSize && fLayout.bits != nullptr) {
        *width = fLayout.width;
        *height = fLayout.height;
        return;
    }
    fWindowSize(width, height);
}

const WindowPixels::Layout& WaylandPixels::take()
{
    // The canvas goes but fLayout keeps its old values, and wanted_size() reads a kept size from
    // them. Clearing the layout here would lose that size.
    drop_buffers();
    drop_canvas();
    int32 width;
    int32 height;
    wanted_size(&width, &height);
    if (width <= 0 || height <= 0)
        throw std::runtime_error("the window has no pixels: the Wayland compositor gave it no size");
    // Rows are pitch bytes apart, which need not be width * 4. The buffers take the same pitch, so
    // one offset serves both canvas and buffer.
    fLayout = Layout { width, height, B_RGB32, bytes_per_pixel, unaliased_stride(width, bytes_per_pixel), nullptr };
    fCanvasSize = size_t(fLayout.pitch) * size_t(height);
    fCanvas = shared_memory(fCanvasSize, nullptr);
    fLayout.bits = fCanvas;
    fLost = false;
    return fLayout;
}

// An empty fFrame means that no frame is awaited, which wants_frame() reports as ready. That holds
// before the first show() as well.
void WaylandPixels::frame_done() { fFrame.reset(); }

void WaylandPixels::take_events() { dispatch_now(fDisplay, fQueue.get()); }

bool WaylandPixels::wants_frame()
{
    take_events();
    return fFrame == nullptr;
}

void WaylandPixels::show(const std::vector<WindowArea>& areas)
{
    // Each buffer notes the areas before one is picked, since those not picked miss this frame. If
    // frames 1, 2 and 3 go to buffers A, B and A, then A has to copy the changes of both 2 and 3.
    for (const std::unique_ptr<Buffer>& b : fBuffers) {
        if (b->all_behind)
            continue;
        b->behind.insert(b->behind.end(), areas.begin(), areas.end());
        if (b->behind.size() > most_areas_behind)
            b->all_behind = true;
    }
    Buffer& sent = free_buffer();
    if (!sent.all_behind)
        sent.behind.insert(sent.behind.end(), areas.begin(), areas.end());
    bring_up_to_date(sent);
    wl_surface_attach(fSurface, sent.buffer, 0, 0);
    // damage_buffer counts in the buffer's pixels whatever size the surface is shown at, but
    // asking it of a surface older than version 4 is a protocol error.
    const bool by_buffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(fSurface)) >= surface_damage_buffer_since;
    for (const WindowArea& r : damage_bands(areas, fLayout.height)) {
        if (by_buffer)
            wl_surface_damage_buffer(fSurface, r.x, r.y, r.w, r.h);
        else
            wl_surface_damage(fSurface, r.x, r.y, r.w, r.h);
    }
    // The callback belongs to the next commit, so it is requested before it. It is made through
    // the wrapper so that its event comes on fQueue.
    fFrame.reset(wl_surface_frame(fSurfaceOnQueue.get()));
    wl_callback_add_listener(fFrame.get(), &frame_listener, this);
    // What this hook sets on the surface takes effect together with the new buffer, so it has to
    // run before the commit.
    if (fBeforeCommit)
        fBeforeCommit(fLayout.width, fLayout.height);
    wl_surface_commit(fSurface);
    // No events are dispatched between the commit and this line, so a release cannot be handled
    // first and then be overwritten.
    sent.held = true;
    // EAGAIN means that the socket is full: the requests stay queued for a later flush, and the
    // connection is not lost.
    if (wl_display_flush(fDisplay) < 0 && errno != EAGAIN)
        wayland_display_lost(fDisplay);
}

WaylandPixels::Buffer& WaylandPixels::free_buffer()
{
    // Takes in releases that have already arrived, which may save making another buffer or
    // waiting.
    take_events();
    for (;;) {
        for (const std::unique_ptr<Buffer>& b : fBuffers) {
            if (!b->held)
                return *b;
        }
        if (fBuffers.size() < most_buffers)
            return new_buffer();
        // With three buffers all held, this blocks until an event comes on the queue. That event
        // may be a frame callback and not a release, hence the loop.
        if (wl_display_dispatch_queue(fDisplay, fQueue.get()) < 0)
            wayland_display_lost(fDisplay);
    }
}

// Makes the buffer equal to the canvas. The buffer must not be held, as the compositor may be
// reading one that is.
void WaylandPixels::bring_up_to_date(Buffer& buffer)
{
    const uint8* from = fCanvas;
    if (buffer.all_behind) {
        // Buffer and canvas are the same size, pitch times height, because take() drops the
        // buffers whenever it makes a new canvas.
        std::memcpy(buffer.bits, from, buffer.size);
    } else {
        // Frames in a row change much the same tiles: each is copied once.
        const int32 columns = (fLayout.width + copy_tile_width - 1) / copy_tile_width;
        // Rounded up so that the edges are covered: a width of 800 gives 13 columns, the last one
        // 32 pixels wide.
        const int32 rows = (fLayout.height + copy_tile_height - 1) / copy_tile_height;
        fTilesBehind.assign(size_t(columns) * size_t(rows), false);
        for (const WindowArea& r : buffer.behind) {
            // An area at x 60 and 10 wide marks columns 60 / 64 = 0 to 69 / 64 = 1. Areas are not
            // clipped here, so one reaching outside the frame would mark the wrong tile or write
            // past the vector.
            for (int32 ty = r.y / copy_tile_height; ty <= (r.y + r.h - 1) / copy_tile_height; ty++) {
                for (int32 tx = r.x / copy_tile_width; tx <= (r.x + r.w - 1) / copy_tile_width; tx++)
                    fTilesBehind[size_t(ty) * size_t(columns) + size_t(tx)] = true;
            }
        }
        for (int32 ty = 0; ty < rows; ty++) {
            for (int32 tx = 0; tx < columns;) {
                if (!fTilesBehind[size_t(ty) * size_t(columns) + size_t(tx)]) {
                    tx++;
                    continue;
                }
                // Neighbouring marked tiles are copied as one run: columns 2 to 4 give left 128
                // and an end of 320, so 192 pixels or 768 bytes a row. The minimums below cut the
                // run at the frame's right and lower edges.
                const int32 first = tx;
                while (tx < columns && fTilesBehind[size_t(ty) * size_t(columns) + size_t(tx)])
                    tx++;
                const int32 left = first * copy_tile_width;
                const size_t row_bytes = size_t(std::min(tx * copy_tile_width, fLayout.width) - left) * bytes_per_pixel;
                const int32 bottom = std::min((ty + 1) * copy_tile_height, fLayout.height);
                for (int32 y = ty * copy_tile_height; y < bottom; y++) {
                    const size_t offset = size_t(y) * size_t(fLayout.pitch) + size_t(left) * bytes_per_pixel;
                    std::memcpy(buffer.bits + offset, from + offset, row_bytes);
                }
            }
        }
    }
    // From here on the buffer collects the areas of later frames afresh.
    buffer.behind.clear();
    buffer.all_behind = false;
}
