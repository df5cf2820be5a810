/*
 * Works out whether D-Bus would find neither a bus nor a program to start one, and if so sets a
 * failing address for the lifetime of the object. The constructor records what it changed and the
 * destructor undoes just that. Both write the process environment, so no other thread should be
 * reading it at those moments.
 */
#include "engine/platform/SessionBus.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace engine {
namespace {

bool executable(const std::string& file) { return access(file.c_str(), X_OK) == 0; }

}  // namespace

bool NoBusAutolaunch::autolaunch_would_fail(const char* bus_address, const char* runtime_dir, const char* path) {
    if (bus_address && *bus_address) return false;  // a bus is named: D-Bus connects to it
    if (runtime_dir && *runtime_dir && access((std::string(runtime_dir) + "/bus").c_str(), F_OK) == 0) return false;
    // D-Bus runs dbus-launch from its own folder first, then from the path.
    if (executable("/usr/bin/dbus-launch") || executable("/bin/dbus-launch")) return false;
    // An empty entry between colons means the current folder: "/a::/b" tries /a, then ".", then
    // /b.
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (executable(std::string(dir.empty() ? "." : dir) + "/dbus-launch")) return false;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return true;
}

NoBusAutolaunch::NoBusAutolaunch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!autolaunch_would_fail(address, std::getenv("XDG_RUNTIME_DIR"), std::getenv("PATH"))) return;
    // Past the check above address is null or "", so non-null means it was set but empty.
    was_empty_ = address != nullptr;
    active_ = setenv("DBUS_SESSION_BUS_ADDRESS", stand_in_address, 1) == 0;
}

NoBusAutolaunch::~NoBusAutolaunch() {
    if (!active_) return;
    if (was_empty_)
        setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace engine
