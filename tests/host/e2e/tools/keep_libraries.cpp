// Preloaded into the Wayland clients of sanitizer runs: libraries stay
// loaded to the end, so that LeakSanitizer can name the ones that SDL's
// Wayland driver leaks into and then unloads at SDL_Quit.
extern "C" __attribute__((visibility("default"))) int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
