// Writes the seeds for fuzz_store into a folder: stores as the game writes them, and the
// edited files the store must survive (planted trigger, view, other version, other database,
// a header setting the store never writes).
#include "engine/core/Log.h"
#include "engine/store/SaveStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

namespace fs = std::filesystem;

namespace {
void store(const fs::path& file, int values) {
    engine::SaveStore s(file);
    for (int i = 0; i < values; ++i) {
        s.set_int("level" + std::to_string(i), i * 7 - 3);
        s.set_string("user" + std::to_string(i), std::string(static_cast<std::size_t>(i) * 5, 'a'));
    }
}

void edit(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_store_seeds DIR\n");
        return 2;
    }
    engine::Log::set_echo(false);
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    store(dir / "empty-store", 0);
    store(dir / "small-store", 3);
    store(dir / "trigger", 2);
    edit(dir / "trigger", "CREATE TRIGGER t AFTER UPDATE ON ints BEGIN DELETE FROM ints; END");
    store(dir / "view", 2);
    edit(dir / "view", "CREATE VIEW v AS SELECT * FROM strings");
    store(dir / "other-version", 1);
    edit(dir / "other-version", "PRAGMA user_version = 2");
    edit(dir / "foreign", "CREATE TABLE t(a); INSERT INTO t VALUES(1)");
    store(dir / "auto-vacuum", 2);
    edit(dir / "auto-vacuum", "PRAGMA auto_vacuum = FULL; VACUUM");
    for (const auto& entry : fs::directory_iterator(dir)) {  // side files of the stores above
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) fs::remove(entry.path());
    }
    // Each input starts with the fault to inject (operation, which call, kind, lasting): every
    // file gets one seed per operation, the first calls failing once.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (unsigned char op = 0; op < 5; ++op) {
            const std::string head{static_cast<char>(op), static_cast<char>(op * 3 + 1), static_cast<char>(op % 3),
                                   static_cast<char>(op == 4)};
            std::ofstream(fs::path(f.string() + "-fault" + std::to_string(op)), std::ios::binary) << head << bytes;
        }
        fs::remove(f);
    }
    return 0;
}
