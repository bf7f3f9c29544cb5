#include "settings/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "settings/message_text.h"

namespace {

constexpr const char* settings_dir_name = "moteswarm";
constexpr const char* settings_suffix = ".settings";

std::filesystem::path config_home()
{
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        if (user == nullptr || user->pw_dir == nullptr)
            throw std::runtime_error("cannot find the home directory: set HOME or XDG_CONFIG_HOME");
        home = user->pw_dir;
    }
    return std::filesystem::path(home) / ".config";
}

std::string file_header(const std::string& addon_name)
{
    return "# Settings of the screen saver " + addon_name + ", kept by moteswarm.\n"
           "# One value a line: name, type (int32, int64, float, double, bool or string), value.\n";
}

std::runtime_error system_error(const std::string& what, const std::filesystem::path& path)
{
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void write_all(int fd, const std::string& text, const std::filesystem::path& path)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw system_error("cannot write", path);
        done += static_cast<size_t>(n);
    }
}

// False with errno set when the file cannot be read whole.
bool read_file(const std::filesystem::path& path, std::string* text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

} // namespace

std::filesystem::path settings_path_for(const std::string& addon_path)
{
    const std::string name = std::filesystem::path(addon_path).filename().string();
    return config_home() / settings_dir_name / (name + settings_suffix);
}

StoredSettings load_settings(const std::filesystem::path& path)
{
    StoredSettings stored;
    std::string text;
    if (!read_file(path, &text)) {
        if (errno != ENOENT)
            stored.problem = "cannot read " + path.string() + ": " + std::strerror(errno);
        return stored;
    }
    stored.found = true;
    try {
        stored.message = message_from_text(text);
    } catch (const MessageTextError& e) {
        stored.problem = path.string() + ":" + std::to_string(e.line) + ": " + e.what();
    }
    return stored;
}

void store_settings(const std::filesystem::path& path, const BMessage& message,
    const std::string& addon_name)
{
    const std::filesystem::path dir = path.parent_path();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());

    std::string temporary = path.string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw system_error("cannot create a file beside", path);
    try {
        write_all(fd, file_header(addon_name) + message_to_text(message), temporary);
        if (fsync(fd) != 0)
            throw system_error("cannot write", temporary);
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        const std::runtime_error failure = system_error("cannot write", path);
        unlink(temporary.c_str());
        throw failure;
    }
}

bool remove_settings(const std::filesystem::path& path)
{
    if (unlink(path.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw system_error("cannot remove", path);
}
