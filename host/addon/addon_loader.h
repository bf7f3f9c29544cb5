#pragma once

#include <memory>
#include <string>

#include <Message.h>
#include <ScreenSaver.h>

// One screen-saver add-on image, open for as long as the object lives. Every
// saver it made must be destroyed before it, as their code lives in it.
class AddOn {
public:
    // Throws InputError when `path` is missing, is not a loadable shared
    // object or has no instantiate_screen_saver.
    explicit AddOn(const std::string& path);
    ~AddOn();

    AddOn(const AddOn&) = delete;
    AddOn& operator=(const AddOn&) = delete;

    const std::string& path() const { return fPath; }

    // Calls the factory with `settings`; throws InputError naming the add-on
    // when the factory throws or returns null, or the saver's InitCheck
    // reports an error.
    std::unique_ptr<BScreenSaver> instantiate(BMessage* settings) const;

private:
    std::string fPath;
    void* fHandle = nullptr;
    instantiate_screen_saver_func fFactory = nullptr;
    image_id fImage;
};

// The Moteswarm add-on that the build installed beside this executable.
std::string default_addon_path();
