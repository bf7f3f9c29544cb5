// A loadable shared object that is not a screen saver: no factory.
extern "C" __attribute__((visibility("default"))) int not_a_screen_saver() { return 0; }
