#include "engine/platform/SessionBus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

using engine::NoBusAutolaunch;
namespace fs = std::filesystem;

namespace {

// Looks in two fixed places whatever PATH says. A launcher there would make the cases that expect
// a failing autolaunch come out differently.
bool system_has_dbus_launch() {
    return access("/usr/bin/dbus-launch", X_OK) == 0 || access("/bin/dbus-launch", X_OK) == 0;
}

// A runtime folder with or without a bus socket stand-in, and a path folder with or without a
// dbus-launch.
struct Folders {
    Folders() {
        root = fs::temp_directory_path() / ("at-bus-" + std::to_string(getpid()));
        fs::create_directories(root / "runtime-with-bus");
        fs::create_directories(root / "runtime-without-bus");
        fs::create_directories(root / "bin-with-launcher");
        fs::create_directories(root / "bin-without-launcher");
        // An ordinary empty file rather than a socket; the table below expects its presence under
        // this name to count as a bus.
        std::ofstream(root / "runtime-with-bus" / "bus") << "";
        const fs::path launcher = root / "bin-with-launcher" / "dbus-launch";
        std::ofstream(launcher) << "#!/bin/sh\n";
        // A newly written file normally has no execute permission, and a launcher has to be
        // executable to count.
        fs::permissions(launcher, fs::perms::owner_all);
        // A near miss: a file whose name merely begins with dbus-launch must not be taken for the
        // launcher.
        std::ofstream(root / "bin-without-launcher" / "dbus-launch.txt") << "";
    }
    ~Folders() {
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the test program.
        fs::remove_all(root, ec);
    }
    std::string operator()(const char* name) const { return (root / name).string(); }
    fs::path root;
};

TEST(NoBusAutolaunchTest, AutolaunchFailsOnlyWithNoAddressNoRuntimeBusAndNoLauncher) {
    if (system_has_dbus_launch()) GTEST_SKIP() << "dbus-launch is installed here";
    const Folders f;
    // The launcher is in the second folder, so finding it takes a search beyond the first path
    // entry.
    const std::string with_launcher = f("bin-without-launcher") + ":" + f("bin-with-launcher");
    struct Case {
        const char* what;
        // No value stands for a variable that is not set and is passed on as a null pointer, which
        // differs from a variable set to an empty text.
        std::optional<std::string> address, runtime, path;
        bool fails;
    };
    const Case cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, true},
        {"no bus anywhere", std::nullopt, f("runtime-without-bus"), f("bin-without-launcher"), true},
        {"an empty address is no address", "", "", "", true},
        {"a session bus address", "unix:path=/run/user/1000/bus", std::nullopt, std::nullopt, false},
        {"the runtime folder's bus", std::nullopt, f("runtime-with-bus"), f("bin-without-launcher"), false},
        {"dbus-launch on the path", std::nullopt, f("runtime-without-bus"), with_launcher, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoBusAutolaunch::autolaunch_would_fail(c.address ? c.address->c_str() : nullptr,
                                                         c.runtime ? c.runtime->c_str() : nullptr,
                                                         c.path ? c.path->c_str() : nullptr),
                  c.fails)
            << c.what;
}

// The environment as it was, whatever the test changes.
class SessionBusEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing variable is saved as having no value, so TearDown() can unset it again instead
        // of leaving it empty.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            else saved_.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SessionBusEnvironment, ANamedBusIsLeftAlone) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    {
        // The inner block ends the guard's life, so the address is checked both while it exists
        // and after its destructor has run.
        const NoBusAutolaunch guard;
        EXPECT_FALSE(guard.active());
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
    }
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
}

TEST_F(SessionBusEnvironment, WithNoBusTheStandInLastsWhileAliveAndTheEnvironmentComesBack) {
    if (system_has_dbus_launch()) GTEST_SKIP() << "dbus-launch is installed here";
    const Folders f;
    // Points at a folder without a bus, so the real runtime folder of the machine cannot keep the
    // guard inactive.
    setenv("XDG_RUNTIME_DIR", f("runtime-without-bus").c_str(), 1);
    // Unset and empty both count as having no bus, but each must come back in its own form
    // afterwards.
    for (const bool empty : {false, true}) {
        if (empty) setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        bool on_path = false;  // a dbus-launch on this machine's own path keeps it off
        if (const char* path = std::getenv("PATH"))
            on_path = !NoBusAutolaunch::autolaunch_would_fail(nullptr, nullptr, path);
        {
            const NoBusAutolaunch guard;
            EXPECT_EQ(guard.active(), !on_path);
            if (guard.active()) {
                EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), NoBusAutolaunch::stand_in_address);
            }
        }
        // The guard is gone here. Restoring an unset variable as empty, or the other way round,
        // would fail one of the two rounds.
        if (empty) {
            EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "");
        } else {
            EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
        }
    }
}

}  // namespace
