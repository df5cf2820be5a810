#pragma once
// SDL's video start asks D-Bus for the session bus. With no bus address in the environment and
// no bus socket in $XDG_RUNTIME_DIR, D-Bus then forks the process to run `dbus-launch
// --autolaunch`, and waits for it, even where no dbus-launch is installed (containers, bare X
// servers, CI): a fork of the whole game and a wait for a child that only fails, on every start.
//
// NoBusAutolaunch, while alive, points D-Bus at an address that fails at once, but only when the
// autolaunch is certain to fail (no address, no runtime bus socket, no dbus-launch to run), so
// the outcome (no session bus) is the same, only sooner. A desktop with a session bus is left
// untouched. The environment is as before once it ends, for the programs the game starts later.
#include <string>

namespace engine {

class NoBusAutolaunch {
public:
    NoBusAutolaunch();
    ~NoBusAutolaunch();
    NoBusAutolaunch(const NoBusAutolaunch&) = delete;
    NoBusAutolaunch& operator=(const NoBusAutolaunch&) = delete;

    // Whether the stand-in address is set now.
    bool active() const { return active_; }

    // Whether D-Bus's session bus autolaunch must fail, from $DBUS_SESSION_BUS_ADDRESS,
    // $XDG_RUNTIME_DIR and $PATH (any of them may be null): no address, no "bus" socket in the
    // runtime folder, and no dbus-launch in /usr/bin, /bin or on the path.
    static bool autolaunch_would_fail(const char* bus_address, const char* runtime_dir, const char* path);

    // The address set while active: a socket that cannot exist, so connecting fails at once.
    static constexpr const char* stand_in_address = "unix:path=/nonexistent/animal-transport/no-session-bus";

private:
    bool active_ = false;
    bool was_empty_ = false;  // the variable was there, set to "": put back as it was
};

}  // namespace engine
