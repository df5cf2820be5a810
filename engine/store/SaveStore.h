#pragma once
// The player's save data (progress, unlocks, settings) as named ints and strings, kept in a
// SQLite file. Reads never touch the disk: everything is loaded into memory when the store is
// opened. Writes change the in-memory values at once and are saved in one transaction when the
// engine calls flush() at the end of the frame.
//
// Ints and strings live in separate namespaces: set_int("name") and set_string("name") are two
// independent values. Keys are case-sensitive.
//
// Use from one thread (the main loop).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SaveStore {
public:
    // Opens or creates the store file, creating missing parent directories. A file that is not a
    // valid store (garbage, wrong schema, pages failing the integrity check, a folder in its
    // place) is renamed aside to "<file>.corrupt-YYYYMMDD-HHMMSS" (with "-N" appended if that
    // name is taken), one error line naming both paths is logged, and a fresh store is started.
    // A fault of the moment (an I/O error, a full disk, no permission, a side file that cannot
    // be opened, a read-only folder) never moves the file: its values are read if they can be,
    // the game plays on with them in memory, one error line says so, and the store tries to
    // open the file again now and then, keeping every write until it can. Another process
    // holding the file locked leaves the store in memory only for the session. Never throws.
    explicit SaveStore(std::filesystem::path file);
    // An in-memory store (no file), for tests and headless runs without a data dir.
    SaveStore();
    // Saves whatever is still pending.
    ~SaveStore();

    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // 0 when never written (a string under the same key does not count).
    int get_int(std::string_view key) const;
    // "" when never written (an int under the same key does not count).
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, int value);
    void set_string(std::string_view key, std::string_view value);

    // Called by the engine at the end of every frame: saves this frame's writes in one
    // transaction. Does nothing when nothing was written. If saving fails (disk full, file
    // locked), one error line is logged, the values stay in memory and are retried on the next
    // flush. Never throws.
    void flush();

    // Whether the writes of the last frames reach the file (false while they wait in memory).
    bool saving() const;
    // Whether nothing waits to be written.
    bool all_saved() const;
    // Goes up by one each time saving stops (a fault at open or a run of failed saves), so a
    // note on screen can tell the player once per stop.
    int trouble_count() const;
    // The file could not be written because its folder (or the file) is read-only.
    bool read_only() const;

    // The file given at construction; empty for an in-memory store.
    const std::filesystem::path& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
