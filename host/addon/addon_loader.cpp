/*
 * Opens a screen-saver add-on as a shared object, looks up its factory function and turns the
 * factory's outcome into a usable saver or an InputError. The constructor loads the image and
 * takes an id from a process-wide counter; instantiate() passes that same id on each call, and the
 * destructor closes the handle.
 */
#include "addon/addon_loader.h"

#include <dlfcn.h>

#include <atomic>

#include <Errors.h>

#include "addon/status_text.h"
#include "cli/input_error.h"
#include "files/shared_object.h"

namespace {

constexpr const char* factory_symbol = "instantiate_screen_saver";
constexpr const char* default_addon_from_executable = MOTESWARM_DEFAULT_ADDON;

// Image ids as the platform hands them out: small, positive, one per load.
std::atomic<image_id> next_image_id { 1 };

} // namespace

AddOn::AddOn(const std::string& path) : fPath(path), fImage(next_image_id++)
{
    const std::string what = "add-on " + path;
    fHandle = open_shared_object(path, what);
    fFactory = reinterpret_cast<instantiate_screen_saver_func>(shared_object_symbol(fHandle, factory_symbol, what));
}

AddOn::~AddOn() { dlclose(fHandle); }

std::unique_ptr<BScreenSaver> AddOn::instantiate(BMessage* settings) const
{
    std::unique_ptr<BScreenSaver> saver;
    try {
        // Owned from here on, so a throw further down destroys the saver while its code is still
        // loaded.
        saver.reset(fFactory(settings, fImage));
    } catch (const std::exception& e) {
        throw InputError("add-on " + fPath + ": " + factory_symbol + " failed: " + e.what());
    } catch (...) {
        throw InputError("add-on " + fPath + ": " + factory_symbol + " failed with an exception");
    }
    if (saver == nullptr)
        throw InputError("add-on " + fPath + ": " + factory_symbol + " returned no saver");
    const status_t status = saver->InitCheck();
    if (status != B_OK)
        throw InputError("add-on " + fPath + ": the saver's InitCheck reports " + status_text(status));
    return saver;
}

std::string default_addon_path()
{
    // A relative default is joined to the directory, an absolute one replaces it; ".." is folded
    // by text alone.
    return (program_directory() / default_addon_from_executable).lexically_normal().string();
}
