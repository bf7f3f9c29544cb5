#include "addon/addon_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <Errors.h>

#include "addon/status_text.h"
#include "cli/input_error.h"

namespace {

constexpr const char* factory_symbol = "instantiate_screen_saver";
constexpr const char* default_addon_from_executable = MOTESWARM_DEFAULT_ADDON;

// Image ids as the platform hands them out: small, positive, one per load.
std::atomic<image_id> next_image_id { 1 };

std::string last_dl_error()
{
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

} // namespace

AddOn::AddOn(const std::string& path) : fPath(path), fImage(next_image_id++)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw InputError("add-on " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw InputError("add-on " + path + ": not a regular file");

    dlerror();
    fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fHandle == nullptr)
        throw InputError("add-on " + path + " is not a loadable shared object: " + last_dl_error());

    dlerror();
    void* symbol = dlsym(fHandle, factory_symbol);
    if (symbol == nullptr) {
        const std::string error = last_dl_error();
        dlclose(fHandle);
        throw InputError("add-on " + path + " has no " + factory_symbol + ": " + error);
    }
    fFactory = reinterpret_cast<instantiate_screen_saver_func>(symbol);
}

AddOn::~AddOn()
{
    dlclose(fHandle);
}

std::unique_ptr<BScreenSaver> AddOn::instantiate(BMessage* settings) const
{
    std::unique_ptr<BScreenSaver> saver;
    try {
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
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("cannot find this program's own path: " + error.message());
    return (self.parent_path() / default_addon_from_executable).lexically_normal().string();
}
