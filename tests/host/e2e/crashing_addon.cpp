// An add-on that ends the process that loads it, as CRASH_WHEN says: "load"
// (a constructor that runs as the object is loaded crashes), "factory"
// (instantiate_screen_saver crashes), "draw" (the saver's first Draw
// crashes), "unload" (a destructor that runs as the
// object is unloaded crashes), "abort" or "exit" (a constructor aborts, or
// exits with status 3).
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <ScreenSaver.h>

namespace {

bool when(const char* moment)
{
    const char* chosen = std::getenv("CRASH_WHEN");
    return chosen != nullptr && std::strcmp(chosen, moment) == 0;
}

__attribute__((constructor)) void on_load()
{
    if (when("load"))
        std::raise(SIGSEGV);
    if (when("abort"))
        std::abort();
    if (when("exit"))
        _exit(3);
}

class Crasher : public BScreenSaver {
public:
    using BScreenSaver::BScreenSaver;
    void Draw(BView*, int32) override { std::raise(SIGSEGV); }
};

__attribute__((destructor)) void on_unload()
{
    if (when("unload"))
        std::raise(SIGSEGV);
}

} // namespace

extern "C" __attribute__((visibility("default"))) BScreenSaver* instantiate_screen_saver(BMessage* message,
    image_id image)
{
    if (when("factory"))
        std::raise(SIGSEGV);
    return when("draw") ? new Crasher(message, image) : nullptr;
}
