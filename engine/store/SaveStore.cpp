#include "engine/store/SaveStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours ("ATSV") so that any other SQLite database is recognised as foreign.
constexpr int kApplicationId = 0x41545356;
constexpr int kSchemaVersion = 1;

// Opening may wait briefly for another connection (e.g. a checkpoint in progress). Flushes
// never wait: a busy file just means the writes are retried next frame.
constexpr int kOpenBusyTimeoutMs = 250;

constexpr const char* kCreateSchema = R"sql(
    BEGIN IMMEDIATE;
    CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;
    CREATE TABLE strings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;
    PRAGMA application_id = 1096045398;
    PRAGMA user_version = 1;
    COMMIT;
)sql";
static_assert(kApplicationId == 1096045398 && kSchemaVersion == 1, "keep kCreateSchema in step");

constexpr const char* kLoadAll =
    "SELECT 0, key, value FROM ints UNION ALL SELECT 1, key, value FROM strings";
constexpr const char* kPutInt =
    "INSERT INTO ints(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kPutString =
    "INSERT INTO strings(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// An SQLite failure while opening or saving; `code` is the (extended) result code.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
    bool busy() const { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }
    // The file's own content is wrong: not a database, not our schema, pages that fail their
    // check. Everything else (I/O errors, a full disk, permissions, a side file that cannot be
    // opened, no memory) is a fault of the moment that says nothing about the saved values.
    bool damaged() const {
        const int primary = code & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
               primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH;
    }
    int code;
};

struct DbClose {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view doing) {
    throw SqlError(rc, fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// `what` names the step in error messages.
Stmt prepare(sqlite3* db, const char* sql, std::string_view what, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) fail(db, rc, what);
    return stmt;
}

// Runs a statement that returns one integer (a pragma or a count).
int query_int(sqlite3* db, const char* sql) {
    Stmt stmt = prepare(db, sql, sql);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) fail(db, rc, sql);
    return sqlite3_column_int(stmt.get(), 0);
}

std::string query_text(sqlite3* db, const char* sql) {
    Stmt stmt = prepare(db, sql, sql);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) fail(db, rc, sql);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return text ? text : "";
}

// SQLite's reports (quick_check in particular) can span many lines; the log wants one.
std::string one_line(std::string text) {
    constexpr std::size_t kMax = 200;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// The header's first free-list page (bytes 32 to 35, big-endian), or -1 when unreadable.
std::int64_t free_list_head(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[36];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    return (std::int64_t{header[32]} << 24) | (std::int64_t{header[33]} << 16) | (std::int64_t{header[34]} << 8) |
           std::int64_t{header[35]};
}

// The integrity check reports pages it could not read as "unable to get the page. error code=N".
// Returns the first such code that is a fault of the moment (I/O, full disk, no memory, no
// permission), or 0.
int read_fault_in_check(const std::string& report) {
    constexpr std::string_view marker = "error code=";
    for (auto at = report.find(marker); at != std::string::npos; at = report.find(marker, at + 1)) {
        const int code = std::atoi(report.c_str() + at + marker.size());
        const int primary = code & 0xff;
        if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_NOMEM || primary == SQLITE_PERM ||
            primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_BUSY ||
            primary == SQLITE_LOCKED)
            return code;
    }
    return 0;
}

// The store creates two tables and nothing else. Triggers, views and indexes added to the file
// by hand could run on every save (deleting values, failing each write), so they are dropped
// before the first read; the saved values themselves stay.
void drop_foreign_objects(sqlite3* db, const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> found;  // type, name
    {
        Stmt list = prepare(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') "
                                "AND sql IS NOT NULL ORDER BY type, name", "list schema objects");
        int rc;
        while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1));
            found.emplace_back(type ? type : "", name ? name : "");
        }
        if (rc != SQLITE_DONE) fail(db, rc, "list schema objects");
    }
    if (found.empty()) return;
    std::string sql = "BEGIN IMMEDIATE;";
    std::string names;
    for (const auto& [type, name] : found) {
        char* statement = sqlite3_mprintf(" DROP %s IF EXISTS \"%w\";", type == "trigger" ? "TRIGGER"
                                                                      : type == "view"  ? "VIEW"
                                                                                        : "INDEX",
                                          name.c_str());
        if (!statement) throw SqlError(SQLITE_NOMEM, "drop schema objects: out of memory");
        sql += statement;
        sqlite3_free(statement);
        names += fmt::format("{}{} \"{}\"", names.empty() ? "" : ", ", type, name);
    }
    sql += " COMMIT;";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw SqlError(rc, "drop schema objects: " + why);
    }
    Log::warningf("save store: '{}': dropped {} schema object(s) the store does not create ({}); the saved values "
                  "are kept",
                  file.string(), found.size(), one_line(names));
}

// Steps a prepared statement to completion and resets it for the next use. Returns false and
// fills `error` on failure.
bool run(sqlite3* db, sqlite3_stmt* stmt, std::string& error, int* code = nullptr) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        if (code) *code = sqlite3_extended_errcode(db);
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <typename Value>
using KeyMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// `dirty` is set while the value waits for the next flush.
struct IntValue {
    int value = 0;
    bool dirty = false;
};
struct StringValue {
    std::string value;
    bool dirty = false;
};

std::string timestamp_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

bool path_is_free(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::not_found;
}

// Renames a bad store file out of the way, never replacing an earlier one. SQLite's side files go
// with it (the write-ahead log may hold the newest data); the shared-memory index is rebuilt from
// the log, so it is simply removed. Returns the new name, or the reason it could not be moved.
std::pair<fs::path, std::string> move_aside(const fs::path& file) {
    const std::string base = ".corrupt-" + timestamp_now();
    fs::path target;
    for (int n = 0; n < 1000 && target.empty(); ++n) {
        fs::path candidate = with_suffix(file, n == 0 ? base : fmt::format("{}-{}", base, n));
        if (path_is_free(candidate) && path_is_free(with_suffix(candidate, "-wal"))) target = candidate;
    }
    if (target.empty()) return {{}, "no free name to move it to"};

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return {{}, ec.message()};
    for (const char* side : {"-wal", "-journal"}) {
        if (!path_is_free(with_suffix(file, side))) fs::rename(with_suffix(file, side), with_suffix(target, side), ec);
    }
    fs::remove(with_suffix(file, "-shm"), ec);
    return {target, {}};
}

// Percent-escapes a path for a "file:" address (SQLite's URI file names).
std::string file_uri(const fs::path& file) {
    std::string out = "file:";
    for (const unsigned char c : file.string()) {
        if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f)
            out += fmt::format("%{:02X}", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Whether this process may create and change files in the store's folder (and the file).
bool folder_writable(const fs::path& file) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(dir.c_str(), W_OK) != 0) return false;
    return ::access(file.c_str(), F_OK) != 0 || ::access(file.c_str(), W_OK) == 0;
}

}  // namespace

struct SaveStore::Impl {
    fs::path file;
    Db db;  // null while the store cannot write its file (see `waiting`) or lives in memory only
    Stmt begin, commit, rollback, put_int, put_string;

    KeyMap<IntValue> ints;
    KeyMap<StringValue> strings;
    // Entries written since the last successful flush. Map nodes never move or go away, so
    // pointers to them stay valid.
    std::vector<KeyMap<IntValue>::value_type*> dirty_ints;
    std::vector<KeyMap<StringValue>::value_type*> dirty_strings;
    // Consecutive failed flushes; only the first of a run is logged so a full disk does not
    // flood the log every frame.
    int failed_flushes = 0;

    // The file is good but cannot be written now (I/O error, full disk, no permission, a side
    // file that cannot be opened): the game plays on the values in memory and the store tries
    // to open the file again now and then, keeping every write for when it can.
    bool waiting = false;
    // Whether the values in memory were read from the file. When the file could not even be
    // read, the saved values win over the ones played blind once it opens again.
    bool loaded = false;
    int retry_in = 0;        // flushes until the next attempt to open the file
    int retry_interval = 1;  // doubles after each failed attempt, up to kMaxRetryInterval
    // Bumped whenever saving stops, for the note on screen; the reason for the log and the UI.
    int trouble_serial = 0;
    bool read_only = false;
    int last_code = SQLITE_OK;  // of the last failed save

    bool pending() const { return !dirty_ints.empty() || !dirty_strings.empty(); }
    void open();
    void open_database(bool writable, bool immutable, KeyMap<IntValue>& into_ints, KeyMap<StringValue>& into_strings);
    void load(KeyMap<IntValue>& into_ints, KeyMap<StringValue>& into_strings);
    bool load_read_only();
    bool reopen();
    void start_waiting();
    bool save_pending(std::string& error);
    void forget_pending();
    void close_db() {
        for (Stmt* stmt : {&begin, &commit, &rollback, &put_int, &put_string}) stmt->reset();
        db.reset();
    }
};

// Opening is tried this often before the store decides the file cannot be written now.
constexpr int kOpenAttempts = 3;
// Between two attempts to open a file that could not be written: at most this many flushes
// (a few seconds of play at 60 frames a second).
constexpr int kMaxRetryInterval = 256;
// Failed flushes on an open file before the connection is closed and opened again later (a
// connection that lost a side file may never recover on its own).
constexpr int kFailuresBeforeReopen = 4;

// Opens `file` as a store (creating it if blank when `writable`) and reads every value into
// the maps given. Throws SqlError on any problem; see SqlError::damaged for what it means.
void SaveStore::Impl::open_database(bool writable, bool immutable, KeyMap<IntValue>& into_ints,
                                    KeyMap<StringValue>& into_strings) {
    close_db();

    sqlite3* raw = nullptr;
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    const std::string name = immutable ? file_uri(file) + "?immutable=1" : file.string();
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) fail(raw, rc, "open");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
    // The file may have been edited: no statement may write the schema tables directly, and
    // nothing stored in the schema may call functions with side effects.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    // Garbage fails here already ("file is not a database").
    const int app_id = query_int(raw, "PRAGMA application_id");
    const int version = query_int(raw, "PRAGMA user_version");
    const int objects = query_int(raw, "SELECT count(*) FROM sqlite_master");
    // A new or 0-byte file: SQLite creates files empty, so this is simply a store never written.
    const bool blank = app_id == 0 && version == 0 && objects == 0;
    if (!blank) {
        if (app_id != kApplicationId) throw SqlError(SQLITE_NOTADB, "a database that is not a save store");
        if (version != kSchemaVersion)
            throw SqlError(SQLITE_NOTADB, fmt::format("save store version {} (this build reads {})", version,
                                                      kSchemaVersion));
        const std::string check = query_text(raw, "PRAGMA quick_check");
        if (check != "ok") {
            // A page the check could not read for a fault of the moment is no damage.
            const int fault = read_fault_in_check(check);
            throw SqlError(fault ? fault : SQLITE_CORRUPT, "integrity check: " + one_line(check));
        }
        if (writable) {
            // Header fields the checks above do not look at, but that SQLite trusts when it
            // writes: the store never turns auto-vacuum on, and the free pages are fewer than the
            // file's pages. An edited header would have the writes damage the file.
            if (query_int(raw, "PRAGMA auto_vacuum") != 0)
                throw SqlError(SQLITE_CORRUPT, "a file header the store never writes (auto-vacuum)");
            const int free_pages = query_int(raw, "PRAGMA freelist_count");
            const int pages = query_int(raw, "PRAGMA page_count");
            if (free_pages < 0 || free_pages >= pages)
                throw SqlError(SQLITE_CORRUPT, fmt::format("a file header with {} free pages", free_pages));
            // The first page of the free list, read from the file's header once the log is
            // folded in: none without free pages, else a page of the file.
            if (sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK) {
                const std::int64_t first_free = free_list_head(file);
                if (first_free >= 0 && (free_pages == 0 ? first_free != 0 : first_free < 2 || first_free > pages))
                    throw SqlError(SQLITE_CORRUPT, fmt::format("a file header whose free pages start at page {}",
                                                               first_free));
            }
            drop_foreign_objects(raw, file);
        }
    }
    if (!writable) {
        // Reading only: planted schema objects never run, as nothing is written.
        if (!blank) load(into_ints, into_strings);
        return;
    }

    // WAL + synchronous=NORMAL: a commit is one append to the log without fsync, and survives
    // the process being killed (only an OS crash may lose the last frames).
    const std::string mode = query_text(raw, "PRAGMA journal_mode = WAL");
    if (mode != "wal") Log::warningf("save store: '{}' cannot use WAL (journal mode {})", file.string(), mode);
    rc = sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(raw, rc, "PRAGMA synchronous");

    if (blank) {
        rc = sqlite3_exec(raw, kCreateSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(raw);
            if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            throw SqlError(rc, "create tables: " + why);
        }
    }
    load(into_ints, into_strings);

    begin = prepare(raw, "BEGIN IMMEDIATE", "prepare begin", SQLITE_PREPARE_PERSISTENT);
    commit = prepare(raw, "COMMIT", "prepare commit", SQLITE_PREPARE_PERSISTENT);
    rollback = prepare(raw, "ROLLBACK", "prepare rollback", SQLITE_PREPARE_PERSISTENT);
    put_int = prepare(raw, kPutInt, "prepare int write", SQLITE_PREPARE_PERSISTENT);
    put_string = prepare(raw, kPutString, "prepare string write", SQLITE_PREPARE_PERSISTENT);
    sqlite3_busy_timeout(raw, 0);
}

// The one read of the database: every value into memory.
void SaveStore::Impl::load(KeyMap<IntValue>& into_ints, KeyMap<StringValue>& into_strings) {
    Stmt stmt = prepare(db.get(), kLoadAll, "load");
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = stmt.get();
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::string_view key_view(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        if (sqlite3_column_int(s, 0) == 0) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (sqlite3_column_type(s, 2) != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) {
                ++skipped;  // only possible if the file was edited by hand
                continue;
            }
            into_ints.emplace(key_view, IntValue{static_cast<int>(v)});
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 2));
            into_strings.emplace(key_view, StringValue{std::string(text ? text : "", size)});
        }
    }
    if (rc != SQLITE_DONE) fail(db.get(), rc, "load");
    if (skipped > 0)
        Log::warningf("save store: '{}': ignored {} int values that are not 32-bit integers", file.string(), skipped);
}

// The file cannot be written now: read what it holds without writing anything (a read-only
// folder has no room for SQLite's side files, so the last try reads the file as it lies).
bool SaveStore::Impl::load_read_only() {
    for (const bool immutable : {false, true}) {
        KeyMap<IntValue> read_ints;
        KeyMap<StringValue> read_strings;
        try {
            open_database(false, immutable, read_ints, read_strings);
            close_db();
            ints = std::move(read_ints);
            strings = std::move(read_strings);
            return true;
        } catch (const SqlError&) {
            close_db();
        }
    }
    return false;
}

void SaveStore::Impl::start_waiting() {
    close_db();
    waiting = true;
    retry_interval = 1;
    retry_in = 1;
    ++trouble_serial;
}

void SaveStore::Impl::open() {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    // Something other than a file in the store's place (a folder, a device) is never a store.
    const fs::file_type type = fs::status(file, ec).type();
    const bool foreign_thing = !ec && type != fs::file_type::not_found && type != fs::file_type::regular;

    std::string fault;
    std::string damage = foreign_thing ? "not a file" : "";
    for (int attempt = 0; attempt < kOpenAttempts && !foreign_thing; ++attempt) {
        try {
            open_database(true, false, ints, strings);
            loaded = true;
            return;
        } catch (const SqlError& e) {
            close_db();
            ints.clear();
            strings.clear();
            if (e.busy()) {
                Log::errorf("save store: '{}' is in use by another process ({}); this session will not be saved",
                            file.string(), e.what());
                ++trouble_serial;
                return;
            }
            if (e.damaged()) {
                fault.clear();
                damage = e.what();
                break;
            }
            fault = e.what();
        }
    }

    if (!fault.empty()) {
        // A fault of the moment: the file stays as it is.
        read_only = !folder_writable(file);
        if (path_is_free(file)) {
            Log::errorf("save store: cannot create '{}' ({}); playing on without saving and trying again",
                        file.string(), fault);
            loaded = true;  // nothing saved yet: the values in memory are all there is
        } else if (load_read_only()) {
            loaded = true;
            if (read_only)
                Log::errorf("save store: '{}' is read-only ({}): its progress is loaded and this session plays "
                            "without saving",
                            file.string(), fault);
            else
                Log::errorf("save store: cannot save to '{}' right now ({}); its progress is loaded, playing on "
                            "with the values in memory and trying again",
                            file.string(), fault);
        } else {
            Log::errorf("save store: cannot read '{}' right now ({}); the file is kept as it is, playing on "
                        "with the values in memory and trying again",
                        file.string(), fault);
        }
        start_waiting();
        return;
    }

    // Whatever can still be read safely goes into the fresh store.
    KeyMap<IntValue> kept_ints;
    KeyMap<StringValue> kept_strings;
    if (!foreign_thing && load_read_only()) {
        kept_ints = std::move(ints);
        kept_strings = std::move(strings);
    }
    ints.clear();
    strings.clear();

    auto [aside, why] = move_aside(file);
    if (aside.empty()) {
        Log::errorf("save store: '{}' is not a valid save store ({}) and cannot be moved aside ({}); "
                    "this session will not be saved",
                    file.string(), damage, why);
        ++trouble_serial;
        return;
    }
    const std::size_t kept = kept_ints.size() + kept_strings.size();
    Log::errorf("save store: '{}' is not a valid save store ({}); moved it to '{}' and started a fresh store{}",
                file.string(), damage, aside.string(),
                kept ? fmt::format(" with the {} values it could still read", kept) : "");

    try {
        open_database(true, false, ints, strings);
        loaded = true;
        for (auto& [key, value] : kept_ints) {
            auto& entry = *ints.insert_or_assign(key, IntValue{value.value, true}).first;
            dirty_ints.push_back(&entry);
        }
        for (auto& [key, value] : kept_strings) {
            auto& entry = *strings.insert_or_assign(key, StringValue{std::move(value.value), true}).first;
            dirty_strings.push_back(&entry);
        }
    } catch (const SqlError& e) {
        close_db();
        ints.clear();
        strings.clear();
        Log::errorf("save store: cannot create a fresh store at '{}' ({}); this session will not be saved",
                    file.string(), e.what());
        ++trouble_serial;
        ints = std::move(kept_ints);  // still played with, in memory
        strings = std::move(kept_strings);
    }
}

// Another try at opening a file that could not be written. The values read now are merged
// into memory: a value written in this session wins over the saved one, unless the session
// never saw the saved values (then the saved one wins, so no progress is lost).
bool SaveStore::Impl::reopen() {
    KeyMap<IntValue> read_ints;
    KeyMap<StringValue> read_strings;
    try {
        open_database(true, false, read_ints, read_strings);
    } catch (const SqlError&) {
        close_db();
        return false;
    }
    auto merge = [this](auto& memory, auto& saved) {
        for (auto& [key, value] : saved) {
            auto it = memory.find(key);
            if (it == memory.end())
                memory.emplace(key, std::move(value));
            else if (!it->second.dirty || !loaded)
                it->second.value = std::move(value.value);
        }
    };
    merge(ints, read_ints);
    merge(strings, read_strings);
    loaded = true;
    waiting = false;
    return true;
}

// Writes every dirty value in one transaction. On failure nothing is committed and the values
// stay dirty.
bool SaveStore::Impl::save_pending(std::string& error) {
    sqlite3* d = db.get();
    last_code = SQLITE_OK;
    bool ok = run(d, begin.get(), error, &last_code);
    for (auto* entry : dirty_ints) {
        if (!ok) break;
        sqlite3_bind_text(put_int.get(), 1, entry->first.data(), static_cast<int>(entry->first.size()), SQLITE_STATIC);
        sqlite3_bind_int(put_int.get(), 2, entry->second.value);
        ok = run(d, put_int.get(), error, &last_code);
    }
    for (auto* entry : dirty_strings) {
        if (!ok) break;
        const std::string& value = entry->second.value;
        sqlite3_bind_text(put_string.get(), 1, entry->first.data(), static_cast<int>(entry->first.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(put_string.get(), 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        ok = run(d, put_string.get(), error, &last_code);
    }
    if (ok) ok = run(d, commit.get(), error, &last_code);
    if (!ok) {
        // Some errors (e.g. disk full) already rolled the transaction back.
        std::string ignored;
        if (!sqlite3_get_autocommit(d)) run(d, rollback.get(), ignored);
        return false;
    }
    forget_pending();
    return true;
}

void SaveStore::Impl::forget_pending() {
    for (auto* entry : dirty_ints) entry->second.dirty = false;
    for (auto* entry : dirty_strings) entry->second.dirty = false;
    dirty_ints.clear();
    dirty_strings.clear();
}

SaveStore::SaveStore(std::filesystem::path file) {
    try {
        impl_ = std::make_unique<Impl>();
        impl_->file = std::move(file);
        impl_->open();
    } catch (const std::exception& e) {
        // Only allocation failures can get here; carry on without a file rather than crash.
        if (impl_) impl_->db.reset();
        Log::errorf("save store: cannot open the save store ({})", e.what());
    }
    if (!impl_) impl_ = std::make_unique<Impl>();
}

SaveStore::SaveStore() : impl_(std::make_unique<Impl>()) {}

SaveStore::~SaveStore() {
    if (!impl_->pending()) return;
    if (impl_->waiting) {
        // One last try: the fault may have passed since the last attempt.
        impl_->retry_in = 1;
        flush();
        return;
    }
    if (!impl_->db) return;
    std::string error;
    try {
        if (impl_->save_pending(error)) return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    Log::errorf("save store: {} changes could not be saved to '{}' ({})",
                impl_->dirty_ints.size() + impl_->dirty_strings.size(), impl_->file.string(), error);
}

int SaveStore::get_int(std::string_view key) const {
    const auto it = impl_->ints.find(key);
    return it == impl_->ints.end() ? 0 : it->second.value;
}

std::string SaveStore::get_string(std::string_view key) const {
    const auto it = impl_->strings.find(key);
    return it == impl_->strings.end() ? std::string() : it->second.value;
}

void SaveStore::set_int(std::string_view key, int value) {
    auto it = impl_->ints.find(key);
    if (it == impl_->ints.end()) it = impl_->ints.emplace(key, IntValue{}).first;
    it->second.value = value;
    if (!it->second.dirty) {
        it->second.dirty = true;
        impl_->dirty_ints.push_back(&*it);
    }
}

void SaveStore::set_string(std::string_view key, std::string_view value) {
    auto it = impl_->strings.find(key);
    if (it == impl_->strings.end()) it = impl_->strings.emplace(key, StringValue{}).first;
    it->second.value.assign(value);
    if (!it->second.dirty) {
        it->second.dirty = true;
        impl_->dirty_strings.push_back(&*it);
    }
}

void SaveStore::flush() {
    Impl& s = *impl_;
    if (!s.pending()) return;
    if (s.waiting) {
        // The file could not be written: now and then try to open it again; the values wait.
        if (--s.retry_in > 0) return;
        bool reopened = false;
        try {
            reopened = s.reopen();
        } catch (const std::exception&) {
            s.close_db();
        }
        if (!reopened) {
            s.retry_interval = std::min(s.retry_interval * 2, kMaxRetryInterval);
            s.retry_in = s.retry_interval;
            return;
        }
        s.failed_flushes = 1;  // the trouble was told already: a working save says so below
    }
    if (!s.db) {
        s.forget_pending();  // nothing to save to
        return;
    }
    std::string error;
    bool ok = false;
    try {
        ok = s.save_pending(error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (ok) {
        if (s.failed_flushes > 0)
            Log::infof("save store: saved to '{}' again", s.file.string());
        s.failed_flushes = 0;
        s.read_only = false;
        return;
    }
    if (s.failed_flushes == 0) {
        Log::errorf("save store: cannot save {} changes to '{}' ({}); keeping them in memory and retrying",
                    s.dirty_ints.size() + s.dirty_strings.size(), s.file.string(), error);
        ++s.trouble_serial;
    }
    ++s.failed_flushes;
    // A connection that keeps failing is closed and opened again later; a lock held by another
    // writer is just waited out.
    if (s.failed_flushes >= kFailuresBeforeReopen && !SqlError(s.last_code, error).busy()) {
        const int serial = s.trouble_serial;
        s.start_waiting();
        s.trouble_serial = serial;  // the same trouble, told once
    }
}

bool SaveStore::saving() const { return impl_->db && !impl_->waiting && impl_->failed_flushes == 0; }

bool SaveStore::all_saved() const { return !impl_->pending(); }

int SaveStore::trouble_count() const { return impl_->trouble_serial; }

bool SaveStore::read_only() const { return impl_->read_only; }

const std::filesystem::path& SaveStore::path() const { return impl_->file; }

}  // namespace engine
