/*
 * Opens SaveStore on real files in a temporary directory made for each test, and compares what a
 * later store on the same path reads with what an earlier one was given. Most tests build a file
 * (through the store, as raw bytes or over a second SQLite connection), disturb it with an edit,
 * kill, lock or fault, open a store on it, then check the values, the files moved aside and the
 * error count. The log, the file size limit and the fault layer belong to the whole process, so
 * setup noise is cleared before counting and a fault is ended before the last reads.
 */
#include "engine/store/SaveStore.h"

#include "FaultVfs.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using engine::Log;
using engine::SaveStore;
using namespace std::string_literals;

// A file that cannot be opened gives an empty string, not an error, so a caller for which that
// matters has to check for it, as BadFileTest does before it compares.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content; an empty string leaves a 0-byte file. The stream closes on return,
// so the bytes are in the file before a store opens it.
void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second, raw connection to a store file: to build foreign databases and to hold locks.
class RawDb {
public:
    // A failed open fails the test but does not stop it. SQLite usually hands out a handle even
    // then, so the destructor closes it in either case.
    explicit RawDb(const fs::path& p) {
        if (sqlite3_open(p.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << p;
    }
    // Closing gives up the connection's locks. In `RawDb(p).exec(...)` this happens at the end of
    // that statement, so nothing is held when a store opens the file next.
    ~RawDb() { sqlite3_close(db_); }
    // Runs one or more statements separated by semicolons and stops at the first that fails. The
    // message is allocated by SQLite, hence sqlite3_free.
    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// Formats local time as eight digits, a dash and six digits: the shape moved_aside() looks for
// after "save.db.corrupt-". The 15 characters and the terminator fit the buffer.
std::string stamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Gives each test a directory of its own, so any file found there was put there by that test.
// make_store() is public because the parameter lambdas, which are not members, call it through a
// reference to the fixture.
class SaveStoreTest : public ::testing::Test {
public:
    // Fills a store through the real code path and closes it.
    void make_store(int values) {
        // No flush() is called: the values are saved when the store is destroyed on return. Each i
        // adds one int and one string, so make_store(3) saves 6 values: level0 to level2 hold 0 to
        // 2, and note0 to note2 hold 300 times 'a', 'b' and 'c'.
        SaveStore store(file());
        for (int i = 0; i < values; ++i) {
            store.set_int("level" + std::to_string(i), i);
            store.set_string("note" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
        }
    }

protected:
    // Clears the log as well, since an earlier test in the same process may have left lines that
    // would upset the error counts.
    void SetUp() override {
        Log::clear();
        std::string pattern = (fs::temp_directory_path() / "savestore-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so `pattern` holds the real directory
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot turn a passing
        // test into a failing one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "save.db"; }

    // Files the store moved out of the way ("save.db.corrupt-YYYYMMDD-HHMMSS[-N]").
    std::vector<fs::path> moved_aside() const {
        // The whole file name has to match, so a name with anything else after the time, such as
        // "-wal", is not counted. The optional "-N" covers a name that was already taken. Being
        // static, the expression is compiled once.
        static const std::regex name(R"(save\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
        // The directory is listed in no particular order: callers use the count, take the only
        // entry, or sort what they read.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
        return found;
    }

    fs::path dir_;
};

// ---- values ----

struct IntCase {
    std::string key;
    int value;
};
struct StringCase {
    std::string key;
    std::string value;
};

// Covers both ends of the int range, keys that differ only in case, an empty key and a key with
// non-ASCII letters. A store that folded case would mix up 1250, 7 and -7.
const std::vector<IntCase> kInts = {
    {"coins", 1250},
    {"zero", 0},
    {"debt", -42},
    {"max", std::numeric_limits<int>::max()},
    {"min", std::numeric_limits<int>::min()},
    {"Coins", 7},  // differs from "coins" only in case
    {"COINS", -7},
    {"", 99},
    {"höhe.über.straße", 3},
    {"shared", 11},  // also written as a string below
};
// The "nul" value needs its `s` suffix: it makes a string of 12 characters, while a plain literal
// would end after the 6 of "before". "shared" is in both lists with different values, to show that
// ints and strings do not overwrite each other.
const std::vector<StringCase> kStrings = {
    {"player", "Ada"},
    {"empty", ""},
    {"Player", "ada"},
    {"unicode", "Giraffe 🦒 auf der Brücke — 長い道"},
    {"nul", "before\0after"s},
    {"quote", "it's a \"test\"; DROP TABLE strings; --"},
    {"long", std::string(100000, 'x')},
    {"shared", "eleven"},
};

TEST_F(SaveStoreTest, ReopenedStoreSeesEveryWrite) {
    {
        // The inner scope closes this store before the next one opens, so the values checked below
        // can only come from the file.
        SaveStore store(file());
        for (const auto& c : kInts) store.set_int(c.key, c.value);
        for (const auto& c : kStrings) store.set_string(c.key, c.value);
        store.flush();
    }
    SaveStore store(file());
    for (const auto& c : kInts) EXPECT_EQ(store.get_int(c.key), c.value) << "key '" << c.key << "'";
    for (const auto& c : kStrings) EXPECT_EQ(store.get_string(c.key), c.value) << "key '" << c.key << "'";
    // Ints and strings are separate: a key written only as one type reads as the default in the other.
    EXPECT_EQ(store.get_int("player"), 0);
    EXPECT_EQ(store.get_string("coins"), "");
    EXPECT_EQ(store.get_int("never"), 0);
    EXPECT_EQ(store.get_string("never"), "");
    // Neither writing nor reopening may log an error, and the last check makes sure the good file
    // was not taken for a damaged one.
    EXPECT_EQ(Log::error_count(), 0);
    EXPECT_TRUE(moved_aside().empty());
}

// "coins" is set to 1 and 2 in one frame and to 3 in a later one, so 3 has to win over both the
// pending 1 and the saved 2. "name" is saved as "a", and its final "b" depends on the destructor
// alone.
TEST_F(SaveStoreTest, LatestValueOfEachKeyIsSaved) {
    {
        SaveStore store(file());
        store.set_int("coins", 1);  // overwritten in the same frame
        store.set_int("coins", 2);
        store.set_string("name", "a");
        store.flush();
        store.set_int("coins", 3);  // overwritten in a later frame
        store.flush();
        store.flush();  // a frame without writes
        store.set_string("name", "b");  // never flushed: saved on destruction
    }
    SaveStore store(file());
    EXPECT_EQ(store.get_int("coins"), 3);
    EXPECT_EQ(store.get_string("name"), "b");
}

TEST_F(SaveStoreTest, WritesAreReadableBeforeFlush) {
    // A store built without a path has an empty path() and no file. The loop holds it to the same
    // reads and writes as the store on disk.
    SaveStore memory;
    SaveStore on_disk(file());
    EXPECT_TRUE(memory.path().empty());
    EXPECT_EQ(on_disk.path(), file());
    for (SaveStore* store : {&memory, &on_disk}) {
        SCOPED_TRACE(store == &memory ? "in memory" : "file");
        EXPECT_EQ(store->get_int("coins"), 0);
        EXPECT_EQ(store->get_string("coins"), "");
        store->set_int("coins", 5);
        store->set_string("coins", "five");
        store->set_int("Coins", 6);
        EXPECT_EQ(store->get_int("coins"), 5);
        EXPECT_EQ(store->get_string("coins"), "five");
        EXPECT_EQ(store->get_int("Coins"), 6);
        store->set_int("coins", -5);
        EXPECT_EQ(store->get_int("coins"), -5);
        // The value has to read the same on both sides of the flush, whether it is still pending
        // or already written.
        store->flush();
        EXPECT_EQ(store->get_int("coins"), -5);
        EXPECT_EQ(store->get_string("coins"), "five");
    }
    EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(SaveStoreTest, MissingParentDirectoriesAreCreated) {
    // None of the three directories above the file exists yet; the fixture made only dir_.
    const fs::path nested = dir_ / "a" / "b" / "c" / "save.db";
    {
        SaveStore store(nested);
        store.set_int("coins", 9);
        store.flush();
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(SaveStore(nested).get_int("coins"), 9);
    EXPECT_EQ(Log::error_count(), 0);
}

// ---- crash safety ----

TEST_F(SaveStoreTest, FlushedFramesSurviveSigkill) {
    // The child sends one byte through this pipe once both of its flushes have returned, so the
    // parent does not kill it too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto* store = new SaveStore(file());  // never destroyed: the process is killed
        for (const auto& c : kInts) store->set_int(c.key, c.value);
        store->flush();
        for (const auto& c : kStrings) store->set_string(c.key, c.value);
        store->flush();
        // Set after the last flush and never flushed. If it turned up later, the store would have
        // been closed in an orderly way and the test would prove nothing about a kill.
        store->set_int("unflushed", 1);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        // Keeps the child alive, with the store open, until the kill arrives. The loop is there
        // because pause() returns after a handled signal.
        for (;;) pause();
    }
    // The parent has to close its own copy of the write end. Otherwise read() would wait forever
    // for a child that died before sending its byte, instead of returning 0.
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // The kill and the wait come before the check of `got`, so a failed check does not leave a
    // child process behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child did not get through its frames";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    SaveStore store(file());
    for (const auto& c : kInts) EXPECT_EQ(store.get_int(c.key), c.value) << "key '" << c.key << "'";
    for (const auto& c : kStrings) EXPECT_EQ(store.get_string(c.key), c.value) << "key '" << c.key << "'";
    // The kill really skipped the destructor's flush.
    EXPECT_EQ(store.get_int("unflushed"), 0);
    EXPECT_EQ(Log::error_count(), 0);
    EXPECT_TRUE(moved_aside().empty());
}

// ---- files that are not a store ----

struct BadFile {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Leaves an unusable file at the given path. It gets the fixture too, for cases that start
    // from a real store and then spoil it.
    std::function<void(SaveStoreTest&, const fs::path&)> make;
};

// GoogleTest finds this by argument lookup and prints the case by name; without it, the output
// would be the raw bytes of the struct.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadFileTest : public SaveStoreTest, public ::testing::WithParamInterface<BadFile> {};

// Shared by all the bad files: the content must be kept byte for byte under another name, one
// error must be logged, and the path must hold a working store afterwards.
TEST_P(BadFileTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(*this, file());
    // Taken before the store sees the file, as the moved file is compared with exactly these
    // bytes.
    const std::string original = read_bytes(file());
    // A 0-byte file is adopted as a new store and not moved, so a case that made one would test
    // the wrong path.
    ASSERT_FALSE(original.empty());
    // Drops anything make_store() logged while the case was built, so the count of 1 below belongs
    // to this open.
    Log::clear();

    {
        SaveStore store(file());
        EXPECT_EQ(store.get_int("level0"), 0);
        EXPECT_EQ(store.get_string("note0"), "");
        store.set_int("coins", 3);
        store.flush();
    }
    const auto aside = moved_aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_bytes(aside[0]), original);
    EXPECT_EQ(Log::error_count(), 1);
    // Both paths have to be on the same line; one line with the old name and another with the new
    // would not do.
    bool named_both = false;
    for (const auto& line : Log::lines())
        named_both |= line.find(file().string()) != std::string::npos &&
                      line.find(aside[0].string()) != std::string::npos;
    EXPECT_TRUE(named_both) << "no log line names both " << file() << " and " << aside[0];
    for (const auto& line : Log::lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << "not one line: " << line;

    // The fresh store is a proper one: it reopens without complaint.
    SaveStore reopened(file());
    EXPECT_EQ(reopened.get_int("coins"), 3);
    // Still the one error from the first open: reopening the fresh store adds none and moves
    // nothing.
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_EQ(moved_aside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Store, BadFileTest,
    ::testing::Values(
        BadFile{"RandomBytes",
                [](SaveStoreTest&, const fs::path& p) {
                    // The fixed seed gives the same 8192 bytes in every run, so a failure can be
                    // repeated.
                    std::mt19937 rng(1234);
                    std::string bytes(8192, '\0');
                    for (char& b : bytes) b = static_cast<char>(rng());
                    write_bytes(p, bytes);
                }},
        BadFile{"ShortText", [](SaveStoreTest&, const fs::path& p) { write_bytes(p, "not a save file\n"); }},
        BadFile{"UnrelatedDatabase",
                [](SaveStoreTest&, const fs::path& p) {
                    // A valid SQLite database with none of the store's tables: opening and reading
                    // it works, so only a look at its schema can tell that it is not a store.
                    RawDb db(p);
                    db.exec("CREATE TABLE players(name TEXT, score INTEGER); INSERT INTO players VALUES('ada', 3)");
                }},
        BadFile{"NewerStoreVersion",
                [](SaveStoreTest& t, const fs::path& p) {
                    // make_store() has closed its store by the time the raw connection changes the
                    // version. Tables and values stay intact; user_version is all that differs
                    // from a good store.
                    t.make_store(3);
                    RawDb(p).exec("PRAGMA user_version = 99");
                }},
        BadFile{"StoreMissingATable",
                [](SaveStoreTest& t, const fs::path& p) {
                    // One of the store's two kinds of value has lost its table while the other is
                    // still whole; the test expects the file to be moved aside as it is.
                    t.make_store(3);
                    RawDb(p).exec("DROP TABLE strings");
                }},
        BadFile{"DamagedPage",
                [](SaveStoreTest& t, const fs::path& p) {
                    // 200 notes of 300 characters are 60000 bytes of text, well over the four
                    // pages of 4096 bytes checked for below. Bytes 8192 to 12287 are then
                    // overwritten, so the header at the start still looks right and the damage
                    // lies further in.
                    t.make_store(200);
                    std::string bytes = read_bytes(p);
                    ASSERT_GT(bytes.size(), 4u * 4096u);
                    for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
                    write_bytes(p, bytes);
                }},
        BadFile{"TruncatedStore",
                [](SaveStoreTest& t, const fs::path& p) {
                    // Cutting the file in half keeps the header and the first pages, so the file
                    // still begins like a good store but lacks pages it refers to.
                    t.make_store(200);
                    fs::resize_file(p, fs::file_size(p) / 2);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A store whose header was edited (a setting the store never writes, a free-page count past the
// file) passes the checks and reads fine, but writing to it would damage it: its values move
// into a fresh store, the file itself is kept aside.
TEST_F(SaveStoreTest, StoreWithAnEditedHeaderIsRebuiltWithItsValues) {
    struct Edit {
        const char* name;
        std::function<void(const fs::path&)> edit;
    };
    // Builds an edit that overwrites four bytes at offset `at` with the value, highest byte first,
    // as SQLite stores its header numbers. For 186 the shifts 24, 16, 8 and 0 give the bytes 00 00
    // 00 BA.
    const auto header_word = [](std::size_t at, std::uint32_t value) {
        return [at, value](const fs::path& p) {
            std::string bytes = read_bytes(p);
            for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
            write_bytes(p, bytes);
        };
    };
    const std::vector<Edit> edits = {
        {"auto-vacuum turned on", [](const fs::path& p) { RawDb(p).exec("PRAGMA auto_vacuum = FULL; VACUUM"); }},
        // A free-page list that starts past the file's end, with a count below zero: with a
        // view in the schema the integrity check does not walk it.
        {"free-page list past the file",
         [header_word](const fs::path& p) {
             // The view is created before the header is patched. The other way round, SQLite would
             // open the patched file and could act on the edited words or write over them.
             RawDb(p).exec("CREATE VIEW v AS SELECT * FROM strings");
             header_word(32, 186u)(p);
             // Read as a signed 32-bit number, 0xffffff00 is -256: the count below zero.
             header_word(36, 0xffffff00u)(p);
         }},
        {"free-page list without free pages",
         [header_word](const fs::path& p) {
             RawDb(p).exec("CREATE VIEW v AS SELECT * FROM strings");
             // 83886080 is 0x05000000, so the bytes written are 05 00 00 00. The free-page count
             // at offset 36 is left as it was.
             header_word(32, 83886080u)(p);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Every edit starts in an empty directory; otherwise the files moved aside for earlier
        // edits would add to the count checked below.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        make_store(3);
        e.edit(file());
        Log::clear();
        {
            SaveStore store(file());
            // Unlike the files in BadFileTest, this one still gives its values: level2 is 2 and
            // note1 is 300 times 'b', as make_store(3) wrote them.
            EXPECT_EQ(store.get_int("level2"), 2);
            EXPECT_EQ(store.get_string("note1"), std::string(300, 'b'));
            store.set_int("coins", 3);
            store.flush();
        }
        EXPECT_EQ(moved_aside().size(), 1u);
        EXPECT_EQ(Log::error_count(), 1);
        // The 6 values are the three ints and three strings of make_store(3); "coins" is set after
        // the rebuild and is not among them.
        EXPECT_TRUE(Log::contains("with the 6 values it could still read"));
        // The rebuilt file has to be an ordinary store: a second open finds the old values and the
        // new one, logs nothing and moves nothing.
        SaveStore reopened(file());
        EXPECT_EQ(reopened.get_int("level2"), 2);
        EXPECT_EQ(reopened.get_string("note0"), std::string(300, 'a'));
        EXPECT_EQ(reopened.get_int("coins"), 3);
        EXPECT_EQ(Log::error_count(), 1);
        EXPECT_EQ(moved_aside().size(), 1u);
    }
}

// ---- schema objects planted in a store ----

int schema_objects(const fs::path& p) {
    // Counts every table, index, trigger and view in the file. The result stays -1, which no real
    // count can be, if the open or the query fails.
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open(p.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(
            db, "SELECT count(*) FROM sqlite_master",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                // Any other return value would make SQLite abort the query.
                return 0;
            },
            &count, nullptr);
    sqlite3_close(db);
    return count;
}

TEST_F(SaveStoreTest, PlantedTriggersViewsAndIndexesAreDroppedAndNeverRun) {
    // `named` is the text expected in the log, where the name stands unescaped: the SQL
    // `"odd""name"` creates a trigger called odd"name, which is logged as "odd"name".
    struct Planted {
        const char* what;
        const char* sql;
        const char* named;  // in the warning line
    };
    const std::vector<Planted> cases = {
        {"trigger wiping values on update",
         "CREATE TRIGGER wipe AFTER UPDATE ON ints BEGIN DELETE FROM ints; DELETE FROM strings; END", "trigger \"wipe\""},
        {"trigger failing every save",
         "CREATE TRIGGER refuse BEFORE INSERT ON ints BEGIN SELECT RAISE(ABORT, 'no saving'); END", "trigger \"refuse\""},
        {"trigger with a quote in its name",
         "CREATE TRIGGER \"odd\"\"name\" AFTER INSERT ON strings BEGIN DELETE FROM strings; END",
         "trigger \"odd\"name\""},
        {"view", "CREATE VIEW everything AS SELECT * FROM ints", "view \"everything\""},
        {"unique index failing saves of equal values", "CREATE UNIQUE INDEX one_each ON ints(value)",
         "index \"one_each\""},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        make_store(3);
        // Counted before the extra object is planted, so the check at the end needs no fixed
        // number of tables and indexes.
        const int own_objects = schema_objects(file());
        RawDb(file()).exec(c.sql);
        Log::clear();
        {
            SaveStore store(file());
            // The writes that follow would each set off one of the planted objects: an update of
            // level1, an insert into either table, and a level9 equal to level2, both 2, which the
            // unique index would refuse.
            EXPECT_EQ(store.get_int("level2"), 2);
            store.set_int("level1", 7);    // an update of an existing row
            store.set_int("level9", 2);    // a new row with a value another key has
            store.set_string("note9", "x");
            store.flush();
        }
        SaveStore reopened(file());
        EXPECT_EQ(reopened.get_int("level0"), 0);
        EXPECT_EQ(reopened.get_int("level1"), 7);
        EXPECT_EQ(reopened.get_int("level2"), 2);
        EXPECT_EQ(reopened.get_int("level9"), 2);
        EXPECT_EQ(reopened.get_string("note9"), "x");
        EXPECT_EQ(reopened.get_string("note2"), std::string(300, 'c'));
        EXPECT_EQ(Log::error_count(), 0);
        // A single line for both opens together: the first drops the object and says so, and the
        // second finds nothing left to drop.
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find("dropped 1 schema object(s) the store does not create"), std::string::npos)
            << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.named), std::string::npos) << Log::lines()[0];
        EXPECT_EQ(schema_objects(file()), own_objects);
        EXPECT_TRUE(moved_aside().empty());
    }
}

// A game writing a value every frame, killed at random moments over and over: every start reads
// back at least the last value that was certainly saved, and nothing is ever moved aside.
TEST_F(SaveStoreTest, FrameWritesSurviveFiftyKillsAtRandomMoments) {
    std::mt19937 rng(20261224);
    // Carried across the rounds, as all of them use the same file: what one child saved has to
    // outlive the kills of the later ones as well.
    int certainly_saved = 0;
    for (int round = 0; round < 50; ++round) {
        int flushed[2];
        ASSERT_EQ(pipe(flushed), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(flushed[0]);
            auto* store = new SaveStore(file());  // never destroyed: the process is killed
            // Goes on from the value in the file, so the numbers keep rising from round to round
            // and a lost save shows up as a smaller number.
            for (int value = store->get_int("frame") + 1;; ++value) {
                store->set_int("frame", value);
                // The same number goes into both types in one frame. If the two disagree after a
                // kill, only part of a frame was saved.
                store->set_string("frame", std::to_string(value));
                store->flush();
                // Reported only once flush() has returned: this value is certainly saved.
                if (write(flushed[1], &value, sizeof value) != sizeof value) _exit(1);
            }
        }
        close(flushed[1]);
        // Let it open the store and run some frames, then kill it somewhere in a frame.
        int value = 0;
        // Between 1 and 40 frames; waiting for at least one makes sure the store was opened before
        // the kill.
        const int frames = static_cast<int>(rng() % 40) + 1;
        for (int i = 0; i < frames && read(flushed[0], &value, sizeof value) == sizeof value; ++i)
            certainly_saved = std::max(certainly_saved, value);
        // Waits a further 0 to 1999 microseconds, so the kill can land at any step of a frame and
        // not just after a report.
        usleep(static_cast<useconds_t>(rng() % 2000));
        // Values the child reported before it died may still be in the pipe. The loop below reads
        // on until the end of the data, which comes because the child is gone and the parent
        // closed its own write end.
        kill(child, SIGKILL);
        while (read(flushed[0], &value, sizeof value) == sizeof value) certainly_saved = std::max(certainly_saved, value);
        close(flushed[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        SaveStore store(file());
        // May be higher than the last reported value: a child killed between flush() and its
        // report has saved, say, 42 while the parent only heard of 41. Lower would mean a lost
        // save.
        const int read_back = store.get_int("frame");
        EXPECT_GE(read_back, certainly_saved) << "after kill " << round + 1;
        EXPECT_EQ(store.get_string("frame"), std::to_string(read_back)) << "a half-saved frame after kill " << round + 1;
    }
    // Makes sure the children got somewhere: with one frame in each of the 50 rounds the value
    // would only reach 50.
    EXPECT_GT(certainly_saved, 50);
    EXPECT_EQ(Log::error_count(), 0);
    EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SaveStoreTest, EmptyFileIsAdoptedAsANewStore) {
    // SQLite creates its files empty, so a 0-byte file is a store that was never written.
    write_bytes(file(), "");
    {
        SaveStore store(file());
        store.set_int("coins", 4);
        store.flush();
    }
    EXPECT_EQ(SaveStore(file()).get_int("coins"), 4);
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_EQ(Log::error_count(), 0);
}

// The directory has to be moved with its contents, not emptied or deleted, hence the file inside
// it that is read back under the new name.
TEST_F(SaveStoreTest, DirectoryInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(file());
    write_bytes(file() / "keep.txt", "mine");
    {
        SaveStore store(file());
        store.set_int("coins", 2);
        store.flush();
    }
    const auto aside = moved_aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_bytes(aside[0] / "keep.txt"), "mine");
    EXPECT_EQ(SaveStore(file()).get_int("coins"), 2);
    EXPECT_EQ(Log::error_count(), 1);
}

TEST_F(SaveStoreTest, MovingAsideNeverReplacesAnEarlierFile) {
    // Take the names this second and the next would get, so the store has to count on.
    const std::time_t now = std::time(nullptr);
    // Each of these names is a file with known text, so a move that replaced one would show as a
    // changed "earlier".
    std::vector<fs::path> taken;
    for (std::time_t t : {now, now + 1}) {
        taken.push_back(dir_ / ("save.db.corrupt-" + stamp(t)));
        write_bytes(taken.back(), "earlier");
    }
    // Each pass writes garbage over the fresh store left by the pass before. Both moves are likely
    // to fall in the same second or the next, where the plain names are taken.
    for (const std::string garbage : {"first garbage", "second garbage"}) {
        write_bytes(file(), garbage);
        SaveStore store(file());
    }
    for (const auto& p : taken) EXPECT_EQ(read_bytes(p), "earlier") << p;
    std::vector<std::string> contents;
    for (const auto& p : moved_aside()) contents.push_back(read_bytes(p));
    // Sorted because the directory listing has no fixed order. Two earlier files and two moved
    // ones make four.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"earlier", "earlier", "first garbage", "second garbage"}));
}

// ---- files that cannot be used at all ----

TEST_F(SaveStoreTest, UnusableLocationFallsBackToMemory) {
    // A regular file takes the place of a parent directory, so neither the directory nor the store
    // can be created, whatever rights the user has.
    write_bytes(dir_ / "blocker", "a file where a directory should be");
    const fs::path impossible = dir_ / "blocker" / "save.db";
    SaveStore store(impossible);
    EXPECT_EQ(Log::error_count(), 1);
    // path() still gives the path that was asked for, so it does not show that the store now works
    // in memory.
    EXPECT_EQ(store.path(), impossible);
    store.set_int("coins", 1);
    EXPECT_NO_THROW(store.flush());
    EXPECT_EQ(store.get_int("coins"), 1);
    EXPECT_EQ(read_bytes(dir_ / "blocker"), "a file where a directory should be");
    // The flush adds no second error: the one from opening is all that is logged.
    EXPECT_EQ(Log::error_count(), 1);
}

TEST_F(SaveStoreTest, StoreLockedByAnotherProcessIsLeftAlone) {
    {
        SaveStore store(file());
        store.set_int("coins", 7);
    }
    // The whole file is compared later, as the store may not alter even its header while another
    // process holds it.
    const std::string before = read_bytes(file());
    {
        RawDb other(file());
        // With a write-ahead log, BEGIN EXCLUSIVE alone would still let others read; the exclusive
        // locking mode shuts them out too, so the store cannot load anything.
        other.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE");
        // Declared after `other` and so destroyed before it. Exclusive locking mode keeps the lock
        // past the COMMIT below until the connection closes, so a last attempt to save 8 still
        // meets the lock and the file keeps 7.
        SaveStore store(file());
        EXPECT_EQ(Log::error_count(), 1);
        store.set_int("coins", 8);
        EXPECT_EQ(store.get_int("coins"), 8);
        EXPECT_NO_THROW(store.flush());
        other.exec("COMMIT");
    }
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_EQ(read_bytes(file()), before);
    EXPECT_EQ(SaveStore(file()).get_int("coins"), 7);
}

// ---- flushes that fail ----

struct FlushFault {
    // A way to make flushes fail while the store is already open with a saved value. The function
    // returned by `inject` must undo it completely, as the same store is then expected to save.
    const char* name;
    // Makes writes to the store file fail; returns the function that ends the fault.
    std::function<std::function<void()>(const fs::path&)> inject;
};

void PrintTo(const FlushFault& f, std::ostream* os) { *os << f.name; }

class FlushFaultTest : public SaveStoreTest, public ::testing::WithParamInterface<FlushFault> {};

TEST_P(FlushFaultTest, WritesStayInMemoryAndAreRetried) {
    // 1 << 20 is 1048576 bytes, four times the 256 * 1024 = 262144 bytes that the DiskFull case
    // allows a file.
    const std::string replay(1 << 20, 'r');  // large enough to need disk space
    SaveStore store(file());
    store.set_int("coins", 1);
    store.flush();

    const auto end_fault = GetParam().inject(file());
    store.flush();  // nothing pending: must not even try
    EXPECT_EQ(Log::error_count(), 0);

    store.set_int("coins", 2);
    store.set_string("replay", replay);
    // Three failing frames in a row must not throw and must log one error between them, not three.
    for (int frame = 0; frame < 3; ++frame) EXPECT_NO_THROW(store.flush());
    EXPECT_EQ(Log::error_count(), 1) << "one error line for a run of failed flushes";
    EXPECT_EQ(store.get_int("coins"), 2);
    EXPECT_EQ(store.get_string("replay"), replay);
    {
        // Opened while the fault may still be on. It has to see coins as 1, even where the new
        // value 2 was written before the string failed, since a frame is saved as a whole or not
        // at all.
        SaveStore reader(file());  // a failed frame commits nothing
        EXPECT_EQ(reader.get_int("coins"), 1);
        EXPECT_EQ(reader.get_string("replay"), "");
    }

    end_fault();
    // Nothing is set again after the fault ends: the store itself has to have kept the writes of
    // the failed frames.
    store.flush();
    EXPECT_EQ(Log::error_count(), 1);
    SaveStore reader(file());
    EXPECT_EQ(reader.get_int("coins"), 2);
    EXPECT_EQ(reader.get_string("replay"), replay);
}

INSTANTIATE_TEST_SUITE_P(
    Store, FlushFaultTest,
    ::testing::Values(
        FlushFault{"AnotherWriterHoldsTheLock",
                   [](const fs::path& p) -> std::function<void()> {
                       // Shared with the returned function, which keeps the connection open, and
                       // with it the lock, after this lambda has returned.
                       auto other = std::make_shared<RawDb>(p);
                       // Takes the write lock at once instead of at the first write. Readers are
                       // not shut out, so the test's second store can still read.
                       other->exec("BEGIN IMMEDIATE");
                       return [other] { other->exec("COMMIT"); };
                   }},
        // The ints of the frame are written, then a string write fails inside the transaction.
        FlushFault{"WriteRejectedMidFrame",
                   [](const fs::path& p) -> std::function<void()> {
                       // Planted while the store is open, so the check at opening does not see it
                       // and the next flush runs into it.
                       RawDb(p).exec("CREATE TRIGGER reject BEFORE INSERT ON strings "
                                     "BEGIN SELECT RAISE(ABORT, 'rejected'); END");
                       // The store drops triggers it finds when it opens, so the test's second
                       // reader may have ended the fault already.
                       return [p] { RawDb(p).exec("DROP TRIGGER IF EXISTS reject"); };
                   }},
        // A file size limit fails writes the way a full disk does.
        FlushFault{"DiskFull",
                   [](const fs::path&) -> std::function<void()> {
                       rlimit old{};
                       getrlimit(RLIMIT_FSIZE, &old);
                       // Only the soft limit is lowered. The hard limit stays as it was, which
                       // lets an ordinary process raise the soft one again.
                       rlimit tight = old;
                       tight.rlim_cur = 256 * 1024;
                       setrlimit(RLIMIT_FSIZE, &tight);
                       // By default this signal ends the process when a write passes the limit.
                       // Ignored, it lets the write fail with an error that the store can handle.
                       auto previous = std::signal(SIGXFSZ, SIG_IGN);
                       return [old, previous] {
                           // The limit goes back first, so the default action of the signal is not
                           // in force while the limit is still tight.
                           setrlimit(RLIMIT_FSIZE, &old);
                           std::signal(SIGXFSZ, previous);
                       };
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- faults of the moment: the file is good, the disk or a side file is not ----

struct OpenFault {
    // Unlike a FlushFault, this one is set up before the store opens, over a good file that
    // already holds the values of make_store(3).
    const char* name;
    // Makes opening the store fail for a reason that is not the file's content; returns the
    // function that ends the fault.
    std::function<std::function<void()>(const fs::path&)> inject;
};

void PrintTo(const OpenFault& f, std::ostream* os) { *os << f.name; }

class OpenFaultTest : public SaveStoreTest, public ::testing::WithParamInterface<OpenFault> {};

TEST_P(OpenFaultTest, TheFileIsKeptTheGamePlaysOnAndSavesOnceItCan) {
    make_store(3);
    Log::clear();
    const auto end_fault = GetParam().inject(file());
    {
        SaveStore store(file());
        // The saved progress is there to play on, and the player is told once.
        EXPECT_EQ(store.get_int("level2"), 2);
        EXPECT_EQ(store.get_string("note1"), std::string(300, 'b'));
        EXPECT_FALSE(store.saving());
        EXPECT_EQ(store.trouble_count(), 1);
        EXPECT_EQ(Log::error_count(), 1);
        store.set_int("coins", 5);
        store.set_int("level1", 10);
        // Twenty more failing frames may add neither an error line nor a further count of trouble.
        for (int frame = 0; frame < 20; ++frame) store.flush();
        EXPECT_EQ(store.get_int("coins"), 5);
        EXPECT_FALSE(store.all_saved());
        EXPECT_TRUE(moved_aside().empty());

        end_fault();
        // The store need not try again at every flush, so it gets up to 512 frames; the loop ends
        // with the first that saves everything.
        for (int frame = 0; frame < 2 * 256 && !store.all_saved(); ++frame) store.flush();
        EXPECT_TRUE(store.all_saved()) << "never saved after the fault ended";
        EXPECT_TRUE(store.saving());
        // Recovering is not counted as new trouble, and the error from opening stays the only one.
        EXPECT_EQ(store.trouble_count(), 1);
        EXPECT_EQ(Log::error_count(), 1);
    }
    // The late save has to merge with the old content: coins is new, level1 goes from 1 to 10, and
    // level2 and note2, never touched, are still there.
    SaveStore reopened(file());
    EXPECT_EQ(reopened.get_int("coins"), 5);
    EXPECT_EQ(reopened.get_int("level1"), 10);
    EXPECT_EQ(reopened.get_int("level2"), 2);
    EXPECT_EQ(reopened.get_string("note2"), std::string(300, 'c'));
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_EQ(Log::error_count(), 1);
}

// `+=` adds the suffix to the file name itself, giving "save.db-wal"; `/` would make it a name
// inside a directory called save.db.
fs::path side(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Store, OpenFaultTest,
    ::testing::Values(
        OpenFault{"WriteAheadLogIsADirectory",
                  [](const fs::path& p) -> std::function<void()> {
                      // SQLite cannot open its log where a directory has that name. The directory
                      // stays empty, so a plain remove is enough to end the fault.
                      fs::create_directory(side(p, "-wal"));
                      return [p] { fs::remove(side(p, "-wal")); };
                  }},
        OpenFault{"SharedMemoryIndexIsADanglingLink",
                  [](const fs::path& p) -> std::function<void()> {
                      // The folder "nowhere" does not exist, so SQLite can neither open the link's
                      // target nor create it.
                      fs::create_symlink(p.parent_path() / "nowhere" / "index", side(p, "-shm"));
                      return [p] { fs::remove(side(p, "-shm")); };
                  }},
        // The file layer fails every lock of the store: nothing can be read at open.
        OpenFault{"EveryLockFailsAtOpen",
                  [](const fs::path&) -> std::function<void()> {
                      // Installed before the store opens, because a connection takes the default
                      // file layer at the moment it is opened.
                      test_support::FaultVfs::install();
                      test_support::FaultVfs::arm(test_support::FileOp::Lock, 1, test_support::FileFault::IoError,
                                                  true);
                      return [] { test_support::FaultVfs::disarm(); };
                  }},
        // A file size limit fails the side files' growth the way a full disk does.
        OpenFault{"DiskFullAtStart",
                  [](const fs::path&) -> std::function<void()> {
                      rlimit old{};
                      getrlimit(RLIMIT_FSIZE, &old);
                      rlimit tight = old;
                      // With a limit of 0 no file can grow at all, but reading still works, so the
                      // saved values can be loaded.
                      tight.rlim_cur = 0;
                      setrlimit(RLIMIT_FSIZE, &tight);
                      auto previous = std::signal(SIGXFSZ, SIG_IGN);
                      return [old, previous] {
                          setrlimit(RLIMIT_FSIZE, &old);
                          std::signal(SIGXFSZ, previous);
                      };
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only folder (a read-only mount, or a folder of another user): the progress in it is
// loaded and played, nothing is written and nothing is moved.
TEST_F(SaveStoreTest, ReadOnlyFolderLoadsItsProgressAndPlaysWithoutSaving) {
    make_store(3);
    // Compared at the end, to show that playing on and flushing left the file untouched.
    const std::string before = read_bytes(file());
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    ASSERT_EQ(chmod(file().c_str(), 0444), 0);
    // The check runs as a user that the folder's modes apply to: as root, in a child that
    // gives up its rights first.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first: once the user rights are given up, the process may no longer
        // change its group. Exit code 3 tells a failure here from failed checks, which give 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        Log::clear();
        // Failed expectations inside the child would not reach the parent's test result, so they
        // are counted here and passed on as the exit code.
        int failures = 0;
        {
            SaveStore store(file());
            failures += store.get_int("level2") != 2;
            failures += store.get_string("note0") != std::string(300, 'a');
            failures += store.saving() || !store.read_only() || store.trouble_count() != 1;
            store.set_int("coins", 4);
            for (int frame = 0; frame < 10; ++frame) store.flush();
            failures += store.get_int("coins") != 4;
            failures += Log::error_count() != 1 || !Log::contains("read-only");
        }
        // Leaves without running the fixture's cleanup, which belongs to the parent.
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Done before any check that could end the test, as TearDown() cannot empty a directory
    // without write permission.
    chmod(dir_.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only store did not load or play as it should";
    EXPECT_EQ(read_bytes(file()), before);
    EXPECT_TRUE(moved_aside().empty());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(side(file(), suffix))) << suffix;
}

// The fault-injecting file layer fails the n-th open, read, write, sync or lock, once or from
// then on, with each kind of fault, for every n that a session reaches: the open, the writes of
// four frames and the flush at the end. After each fault the store reopens with every value
// that was saved before it; a fault that passes loses nothing at all.
TEST_F(SaveStoreTest, EveryInjectedFaultKeepsWhatWasSavedBeforeIt) {
    using test_support::FaultVfs;
    using test_support::FileFault;
    using test_support::FileOp;
    // Has to come before the first store of the sweep, as only connections opened afterwards go
    // through the fault layer.
    FaultVfs::install();
    Log::set_echo(false);
    constexpr int kFrames = 4;
    // Frames 1 to 4 overwrite base1 to base4; base0 and base5 are never written again, so they
    // show whether untouched values survive too.
    constexpr int kBase = 6;
    int runs = 0, faults = 0, reopenings = 0, lost = 0;

    // Five operations, three faults and two modes make 30 combinations. In each, `nth` counts up
    // from 1 until a session ends without reaching the n-th call.
    for (const FileOp op : {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Sync, FileOp::Lock})
        for (const FileFault fault : {FileFault::IoError, FileFault::DiskFull, FileFault::Permission})
            for (const bool persistent : {false, true})
                for (int nth = 1;; ++nth) {
                    SCOPED_TRACE(fmt::format("{} fault on {} call {}{}", test_support::fault_name(fault),
                                             test_support::op_name(op), nth, persistent ? " and after" : ""));
                    fs::remove_all(dir_);
                    fs::create_directories(dir_);
                    // The newest value of each key known to be saved. After a fault, reading
                    // anything older than this is a loss.
                    std::map<std::string, int> durable;
                    std::map<std::string, std::set<int>> later;  // values written after the durable one
                    std::map<std::string, int> last;              // the newest value written
                    {
                        // Written and closed before the layer is armed, so every session starts
                        // from the same complete file.
                        SaveStore seed(file());
                        for (int i = 0; i < kBase; ++i) seed.set_int(fmt::format("base{}", i), 100 + i);
                        seed.set_string("user", "Ada");
                    }
                    for (int i = 0; i < kBase; ++i) durable[fmt::format("base{}", i)] = last[fmt::format("base{}", i)] = 100 + i;
                    Log::clear();

                    // Arming resets the counters, so `nth` counts from the opening of the store
                    // below and not from the seeding.
                    FaultVfs::arm(op, nth, fault, persistent);
                    {
                        // The scope includes the destructor, so faults during the final flush and
                        // the closing of the file are part of the sweep.
                        SaveStore store(file());
                        for (int frame = 1; frame <= kFrames; ++frame) {
                            const std::vector<std::pair<std::string, int>> writes = {
                                {"frame", frame}, {fmt::format("k{}", frame), frame * 11},
                                {fmt::format("base{}", frame), 200 + frame}};
                            for (const auto& [key, value] : writes) {
                                store.set_int(key, value);
                                later[key].insert(value);
                                last[key] = value;
                            }
                            store.set_string(fmt::format("s{}", frame), std::string(static_cast<std::size_t>(frame) * 700, 'z'));
                            // Reads must give the new values at once, even while the file cannot
                            // be written.
                            for (const auto& [key, value] : writes) ASSERT_EQ(store.get_int(key), value) << key;
                            store.flush();
                            // Once everything is saved, the newest values become the durable ones
                            // and nothing later is outstanding. If it is not, the values stay in
                            // `later` and may or may not be found afterwards.
                            if (store.all_saved()) {
                                for (const auto& [key, value] : last) durable[key] = value;
                                later.clear();
                            }
                        }
                    }
                    // Read after the store is gone, so faults hit while it was closing are counted
                    // as well.
                    const int injected = FaultVfs::injected();
                    FaultVfs::disarm();
                    // Leaves only the innermost loop; the next mode, fault or operation starts
                    // again at 1.
                    if (injected == 0) break;  // past the last call of this kind: the sweep is done
                    ++runs;
                    faults += injected;

                    // The faulted session may have logged errors of its own. What counts is that
                    // reopening without faults adds none.
                    const int errors_before = Log::error_count();
                    SaveStore again(file());
                    ++reopenings;
                    EXPECT_EQ(Log::error_count(), errors_before) << "the reopened store complained";
                    for (const auto& [key, value] : durable) {
                        const int found = again.get_int(key);
                        // A frame may have reached the file without the store being able to
                        // confirm it. With base1 saved as 101 and 201 written in a failed frame,
                        // both are accepted; any other number, or 0 for a missing key, is a loss.
                        const bool newer = later.count(key) && later[key].count(found);
                        if (found != value && !newer) {
                            ++lost;
                            ADD_FAILURE() << key << " was saved as " << value << ", reads " << found;
                        }
                    }
                    EXPECT_EQ(again.get_string("user"), "Ada");
                    // After a single fault a later flush, or the one on destruction, can still
                    // save everything, so here the newest values are required and an older durable
                    // one is not enough.
                    if (!persistent) {
                        for (const auto& [key, value] : last)
                            EXPECT_EQ(again.get_int(key), value) << key << " after a passing fault";
                    }
                    EXPECT_TRUE(moved_aside().empty());
                }
    std::printf("fault sweep: %d faulted sessions, %d faults injected, %d reopenings, %d values lost\n", runs, faults,
                reopenings, lost);
    // Recorded as test properties too, so the totals also appear in GoogleTest's report file.
    RecordProperty("faults_injected", faults);
    RecordProperty("values_lost", lost);
    EXPECT_EQ(lost, 0);
    // Without this the test would pass if the layer injected nothing, as no values would be lost
    // then either.
    EXPECT_GT(runs, 100);
}

}  // namespace
