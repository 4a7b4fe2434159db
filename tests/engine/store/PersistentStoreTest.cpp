/*
 * Checks the key-value store that keeps the player's values in an SQLite file: what survives a
 * save, what a failed save leaves behind, and what Open does with a file that is damaged, locked
 * or unwritable. Many tests write through one store, destroy it and open the file again, so that
 * the values read back come from disk. RawDb reaches the same file past the store to inspect or
 * change it, and LogCapture collects the messages that Logged then searches. Some tests run
 * another test in a child process and hand it the file through an environment variable.
 */
#include "engine/store/PersistentStore.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/DataFolder.h"
#include "support/ChildProcess.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCoinKey = "PREFS_KEY_COIN";

// Owns a new folder and removes it with its contents at the end. Copying is off because two owners
// would delete the same folder.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // create_directory returns false when the folder already exists, so the loop draws another
        // number until it has made the folder itself. A real failure, such as a missing parent,
        // throws and ends the loop.
        do {
            path_ = fs::temp_directory_path() /
                    fmt::format("runner-store-test-{}-{:08x}", getpid(), random());
        } while (!fs::create_directory(path_));
    }
    ~TempFolder() {
        // With an error code, a file system error does not throw; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
};

// Sets (or, for nullptr, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied as text, because the setenv or unsetenv that follows may invalidate what
            // getenv points to.
            old_ = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const char* value) {
        if (value != nullptr) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

    // Only the pointer is kept, so the name has to outlive this object; the callers here pass
    // string literals.
    const char* name_;
    // Empty when the variable was not set, in which case the destructor unsets it again. A
    // variable that was set to an empty text is restored as such.
    std::optional<std::string> old_;
};

// A direct connection, to inspect and damage files behind the store's back.
class RawDb {
public:
    // sqlite3_open creates a missing database, which MakeForeignTable and MakeWrongColumns rely on
    // to build theirs from nothing.
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        // sqlite3_free accepts null, so the call is right whether or not SQLite left a message.
        sqlite3_free(error);
    }

    // The first column of every row, as text.
    std::vector<std::string> Column(const char* sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The text is copied at once because SQLite may free it at the next step. The queried
            // column must not be NULL, for which SQLite returns a null pointer.
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        // A statement left open would keep sqlite3_close from closing the connection.
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

fs::path CorruptCopy(const fs::path& file, int n) {
    fs::path copy = file;
    copy += ".corrupt-" + std::to_string(n);
    return copy;
}

// Whether one line of `level` contains every part.
bool Logged(const LogCapture& log, LogLevel level, std::initializer_list<std::string_view> parts) {
    return std::any_of(log.lines().begin(), log.lines().end(), [&](const LogCapture::Line& line) {
        return line.level == level &&
               std::all_of(parts.begin(), parts.end(), [&](std::string_view part) {
                   return line.text.find(part) != std::string::npos;
               });
    });
}

using Value = std::variant<int, float, std::string>;

struct Entry {
    std::string key;
    Value value;
};

// Joins several lambdas into one object that has all their call operators, so std::visit picks the
// branch by the type the variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// Values at the edges of each kind, where a conversion on the way to the file would show. SQLite
// turns a NaN bound as a number into NULL, comparing by value would miss a lost sign of zero, and
// a length taken up to the first zero byte would cut "a\0b" to "a". The empty key has to work like
// the others.
const std::vector<Entry>& SampleEntries() {
    static const std::vector<Entry> entries = {
        {std::string(kCoinKey), 1250},
        {"int.zero", 0},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"float.fraction", 0.1f},
        {"float.negative_zero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.largest", std::numeric_limits<float>::max()},
        {"float.minus_infinity", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"string.empty", std::string()},
        {"string.utf8", std::string("M\xC3\xBCller \xE2\x80\x93 \xF0\x9F\x8F\x83")},
        {"string.embedded_nul", std::string("a\0b", 3)},
        {"string.long", std::string(20000, 'x')},
        {"", std::string("the empty key")},
    };
    return entries;
}

void Put(PersistentStore& store, const Entry& entry) {
    std::visit(Overloaded{
                   [&](int value) { store.SetInt(entry.key, value); },
                   [&](float value) { store.SetFloat(entry.key, value); },
                   [&](const std::string& value) { store.SetString(entry.key, value); },
               },
               entry.value);
}

// Fallbacks differ from the expected values, so a read that misses the key cannot pass.
void ExpectHolds(const PersistentStore& store, const Entry& entry) {
    SCOPED_TRACE("key '" + entry.key + "'");
    EXPECT_TRUE(store.HasKey(entry.key));
    // expected ^ 1 flips the lowest bit, so the fallback differs from the expected value for every
    // int: 0 gives 1 and 1250 gives 1251. Adding 1 instead would overflow at the largest int.
    std::visit(
        Overloaded{
            [&](int expected) { EXPECT_EQ(store.GetInt(entry.key, expected ^ 1), expected); },
            [&](float expected) {
                float read = store.GetFloat(entry.key, 42.0f);
                // NaN never equals itself, so it needs its own check. The other floats are
                // compared by their bits, because == treats 0.0f and -0.0f as equal although their
                // bits are 0x00000000 and 0x80000000.
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(read)) << read;
                } else {
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(read),
                              std::bit_cast<std::uint32_t>(expected))
                        << read << " vs " << expected;
                }
            },
            [&](const std::string& expected) {
                EXPECT_EQ(store.GetString(entry.key, "fallback"), expected);
            },
        },
        entry.value);
}

class PersistentStoreFile : public ::testing::Test {
protected:
    // Opens one more store on the same file, even while an earlier one is still open. Tests reset
    // the earlier store first when it should be out of the way.
    std::unique_ptr<PersistentStore> Reopen() { return PersistentStore::Open(file_); }

    TempFolder folder_;
    // Built from folder_, so folder_ has to be declared first.
    fs::path file_ = folder_ / "prefs.sqlite";
};

TEST_F(PersistentStoreFile, ValuesRoundTripThroughTheFile) {
    auto store = Reopen();
    for (const Entry& entry : SampleEntries()) {
        Put(*store, entry);
        // Checks the value before any save, so a fault in memory is told apart from one in the
        // file.
        ExpectHolds(*store, entry);
    }
    ASSERT_TRUE(store->Save());
    store.reset();

    auto reopened = Reopen();
    EXPECT_EQ(reopened->file(), file_);
    for (const Entry& entry : SampleEntries()) {
        ExpectHolds(*reopened, entry);
    }
    // Crash-safe saves rely on write-ahead logging, which the file itself records.
    EXPECT_EQ(RawDb(file_).Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(PersistentStoreFile, ReadsWithTheWrongKindOrAnAbsentKeyReturnTheFallback) {
    // Used on values just set and again on values loaded from the file, since the kind has to be
    // kept in both places. The key "string" holds "5", which must not be parsed into a number.
    auto expectFallbacks = [](const PersistentStore& store) {
        EXPECT_EQ(store.GetFloat("int", -1.0f), -1.0f);
        EXPECT_EQ(store.GetString("int", "none"), "none");
        EXPECT_EQ(store.GetInt("float", -1), -1);
        EXPECT_EQ(store.GetString("float", "none"), "none");
        EXPECT_EQ(store.GetInt("string", -1), -1);
        EXPECT_EQ(store.GetFloat("string", -1.0f), -1.0f);
        EXPECT_FALSE(store.HasKey("absent"));
        EXPECT_EQ(store.GetInt("absent"), 0);
        EXPECT_EQ(store.GetFloat("absent"), 0.0f);
        EXPECT_EQ(store.GetString("absent"), "");
        EXPECT_EQ(store.GetInt("absent", 9), 9);
    };
    auto store = Reopen();
    store->SetInt("int", 5);
    store->SetFloat("float", 5.0f);
    store->SetString("string", "5");
    expectFallbacks(*store);
    ASSERT_TRUE(store->Save());
    store.reset();

    auto reopened = Reopen();
    expectFallbacks(*reopened);
    // A set with another kind replaces the value, so the key no longer reads as an int, neither at
    // once nor after a reopen.
    reopened->SetString("int", "now text");
    EXPECT_EQ(reopened->GetInt("int", -1), -1);
    ASSERT_TRUE(reopened->Save());
    reopened.reset();
    EXPECT_EQ(Reopen()->GetString("int"), "now text");
}

TEST_F(PersistentStoreFile, OnlySavedChangesReachTheFile) {
    auto store = Reopen();
    store->SetInt("kept", 1);
    store->SetInt("deleted", 2);
    ASSERT_TRUE(store->Save());
    // These three changes go down with the store, because destroying it does not save: the file
    // still holds kept = 1 and deleted = 2.
    store->SetInt("kept", 10);
    store->DeleteKey("deleted");
    store->SetInt("added", 3);
    store.reset();

    store = Reopen();
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_EQ(store->GetInt("deleted"), 2);
    EXPECT_FALSE(store->HasKey("added"));

    // The same deletion as before, this time followed by a save, so the row has to leave the file.
    store->DeleteKey("deleted");
    ASSERT_TRUE(store->Save());
    store.reset();
    store = Reopen();
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(store->GetInt("kept"), 1);

    // Writes after DeleteAll must outlive the clearing in the same save.
    store->DeleteAll();
    store->SetInt("after", 4);
    EXPECT_FALSE(store->HasKey("kept"));
    ASSERT_TRUE(store->Save());
    store.reset();
    store = Reopen();
    EXPECT_FALSE(store->HasKey("kept"));
    EXPECT_EQ(store->GetInt("after"), 4);
}

TEST_F(PersistentStoreFile, FailedSaveChangesNothingAndCanBeRetried) {
    auto store = Reopen();
    store->SetInt(kCoinKey, 1);
    ASSERT_TRUE(store->Save());

    RawDb raw(file_);
    // SQLite now refuses the 'poison' row alone, so the save fails among three changes. The coin
    // key sorts before it and zeta after it, so whether rows are written in rising or falling key
    // order, a good row comes first and has to be rolled back.
    raw.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    store->SetInt(kCoinKey, 2);
    store->SetString("poison", "x");
    store->SetFloat("zeta", 3.0f);
    {
        LogCapture log;
        EXPECT_FALSE(store->Save());
        EXPECT_TRUE(Logged(log, LogLevel::Error, {file_.string(), "refused by test"}));
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(log.lines().size(), 1u) << "the same failure again is not logged again";
    }
    // The failed save keeps the changes in memory: this store reads 2 while the file, opened anew
    // below, still gives 1.
    EXPECT_EQ(store->GetInt(kCoinKey), 2);
    {
        auto onDisk = Reopen();
        EXPECT_EQ(onDisk->GetInt(kCoinKey), 1);
        EXPECT_FALSE(onDisk->HasKey("poison"));
        EXPECT_FALSE(onDisk->HasKey("zeta"));
    }

    raw.Exec("DROP TRIGGER refuse");
    // Nothing is set again before this retry, so it has to write the changes still pending from
    // the failed saves.
    ASSERT_TRUE(store->Save());
    raw.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    // A new change gives the next save a row to write, so that it runs into the restored trigger.
    store->SetString("poison", "y");
    {
        LogCapture log;
        EXPECT_FALSE(store->Save());
        EXPECT_TRUE(Logged(log, LogLevel::Error, {"refused by test"}))
            << "a failure after a success is news again";
    }
    raw.Exec("DROP TRIGGER refuse");
    store->SetString("poison", "x");
    ASSERT_TRUE(store->Save());
    store.reset();
    auto reopened = Reopen();
    EXPECT_EQ(reopened->GetInt(kCoinKey), 2);
    EXPECT_EQ(reopened->GetString("poison"), "x");
    EXPECT_EQ(reopened->GetFloat("zeta"), 3.0f);
}

TEST_F(PersistentStoreFile, KeysAreStoredLiterally) {
    // Quotes would end an SQL literal if keys were pasted into the statement, ?1 reads as a
    // parameter, and % and _ are wildcards for LIKE. "plain" is the ordinary key that would suffer
    // from a slip with one of the others.
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --",
        "x'); DELETE FROM prefs WHERE ('1' = '1",
        "\"double\" quotes",
        "?1",
        "%",
        "_",
        "back\\slash",
        "plain",
    };
    auto store = Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Index plus 100 gives each key its own value, so mixed-up keys show, and none equals the
        // fallback 0 of GetInt.
        store->SetInt(keys[i], static_cast<int>(i) + 100);
    }
    ASSERT_TRUE(store->Save());
    // A pattern-matching delete would take every key with it.
    store->DeleteKey("%");
    ASSERT_TRUE(store->Save());
    store.reset();

    std::vector<std::string> expected;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(expected),
                 [](const std::string& key) { return key != "%"; });
    // std::string sorts by byte values, as SQLite's default collation does, so the two lists can
    // be compared directly.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RawDb(file_).Column("SELECT key FROM prefs ORDER BY key"), expected);
    auto reopened = Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != "%") {
            EXPECT_EQ(reopened->GetInt(keys[i]), static_cast<int>(i) + 100) << keys[i];
        }
    }
}

TEST_F(PersistentStoreFile, UnreadableRowsAreDroppedAndRemovedOnSave) {
    const std::vector<std::string> badKeys = {"int-as-text", "int-too-wide", "unknown-kind",
                                              "float-as-blob", "float-too-large"};
    {
        auto store = Reopen();
        store->SetInt(kCoinKey, 40);
        ASSERT_TRUE(store->Save());
    }
    // Each row breaks one rule: text as an int; 4294967296, which is 2 to the power of 32 and
    // would become 0 if cut to 32 bits; a kind the store does not know; a blob as a float; and
    // 1e300, far above the largest float of about 3.4e38.
    RawDb(file_).Exec(
        "INSERT INTO prefs VALUES ('int-as-text', 'int', '12'), "
        "('int-too-wide', 'int', 4294967296), ('unknown-kind', 'colour', 3), "
        "('float-as-blob', 'float', x'00'), ('float-too-large', 'float', 1e300)");

    LogCapture log;
    auto store = Reopen();
    EXPECT_EQ(store->file(), file_);
    EXPECT_EQ(store->GetInt(kCoinKey), 40);
    for (const std::string& key : badKeys) {
        EXPECT_FALSE(store->HasKey(key)) << key;
        EXPECT_TRUE(Logged(log, LogLevel::Warning, {key})) << key;
    }
    // Unreadable rows do not condemn the file: it stays in place and its good rows are kept.
    EXPECT_FALSE(fs::exists(CorruptCopy(file_, 1)));

    // No value was set since the file was opened, so the dropped rows alone have to give this save
    // something to do.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(RawDb(file_).Column("SELECT key FROM prefs"),
              std::vector<std::string>{std::string(kCoinKey)});
}

TEST_F(PersistentStoreFile, EarlierCorruptCopiesAreKept) {
    const std::string first = Repeat("first garbage ", 300);
    const std::string second = Repeat("second garbage ", 300);
    WriteBytes(file_, first);
    // Opening moves the first garbage to .corrupt-1 and puts a new database in its place; reset
    // closes that before the second garbage overwrites it.
    PersistentStore::Open(file_).reset();
    WriteBytes(file_, second);
    auto store = Reopen();

    // Compared inside EXPECT_TRUE, so a failure does not print texts of 4200 and 4500 bytes.
    EXPECT_TRUE(ReadBytes(CorruptCopy(file_, 1)) == first);
    EXPECT_TRUE(ReadBytes(CorruptCopy(file_, 2)) == second);
    EXPECT_EQ(store->file(), file_);
}

TEST_F(PersistentStoreFile, FileLockedByAnotherConnectionIsLeftAlone) {
    {
        auto store = Reopen();
        store->SetInt(kCoinKey, 30);
        ASSERT_TRUE(store->Save());
    }
    {
        // A lock says nothing against the file; moving it aside would hide the player's coins.
        RawDb holder(file_);
        // With write-ahead logging, BEGIN EXCLUSIVE alone would still let other connections read;
        // the exclusive locking mode shuts readers out too. The lock lasts until holder is
        // destroyed at the end of the block.
        holder.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
        LogCapture log;
        auto store = Reopen();
        EXPECT_TRUE(Logged(log, LogLevel::Warning, {file_.string()}));
        // An empty file() shows that the store is not backed by the file it was asked to open.
        EXPECT_TRUE(store->file().empty());
        EXPECT_FALSE(fs::exists(CorruptCopy(file_, 1)));
    }
    EXPECT_EQ(Reopen()->GetInt(kCoinKey), 30);
}

TEST_F(PersistentStoreFile, UncreatableFileFallsBackToMemory) {
    // A plain file where the parent folder should be makes creation fail for every user, root
    // included.
    const fs::path blocker = folder_ / "not-a-folder";
    WriteBytes(blocker, "x");
    const fs::path file = blocker / "prefs.sqlite";

    LogCapture log;
    auto store = PersistentStore::Open(file);
    EXPECT_TRUE(Logged(log, LogLevel::Warning, {file.string(), "saving is off"}));
    EXPECT_TRUE(store->file().empty());
    EXPECT_FALSE(store->CanSave());
    store->SetInt(kCoinKey, 5);
    EXPECT_FALSE(store->Save()) << "nothing was saved, so the save must not report success";
    EXPECT_FALSE(store->Save()) << "the changes stay pending";
    EXPECT_TRUE(Logged(log, LogLevel::Error, {"not saved, saving is off"}));
    EXPECT_EQ(store->GetInt(kCoinKey), 5);
    EXPECT_EQ(ReadBytes(blocker), "x");
}

TEST_F(PersistentStoreFile, AStoreInMemoryByChoiceSaves) {
    // The caller asked for a store without a file, so Save reports success here, unlike in the
    // fallback above, where the player's changes would be lost.
    auto store = PersistentStore::InMemory();
    EXPECT_TRUE(store->CanSave());
    store->SetInt(kCoinKey, 5);
    EXPECT_TRUE(store->Save());
}

// A file the game may not write is the player's data all the same: never moved aside, and read
// where the system lets it be read. Checked as an unprivileged user, since permissions do not
// bind root.
struct UnwritableCase {
    const char* name;
    fs::perms filePermissions;
    // Whether the child should be able to read the saved coins; passed to it as the first
    // character of the environment value.
    bool readable;
};

constexpr const char* kUnwritableVariable = "RUNNER_STORE_UNWRITABLE";
constexpr uid_t kNobody = 65534;

// Runs only as the child of UnwritableStore: opens the store as an unprivileged user.
TEST(PersistentStoreUnwritableChild, OpensTheStore) {
    const char* setting = std::getenv(kUnwritableVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "runs only as the child of PersistentStoreUnwritable";
    }
    const std::string value = setting;
    // The value looks like "1:/path/prefs.sqlite": a digit for readable, a colon, and the file
    // from index 2 on.
    const fs::path file = value.substr(2);
    const bool readable = value[0] == '1';
    // The group is changed first, because a process that has given up root may no longer change
    // it. Root cannot be regained afterwards, so this has to happen in a child process and not in
    // the one running the other tests.
    if (geteuid() == 0) {
        ASSERT_EQ(setgid(kNobody), 0);
        ASSERT_EQ(setuid(kNobody), 0);
    }
    LogCapture log;
    auto store = PersistentStore::Open(file);
    EXPECT_FALSE(store->CanSave());
    EXPECT_TRUE(Logged(log, LogLevel::Warning, {file.string(), "saving is off"}));
    EXPECT_FALSE(Logged(log, LogLevel::Warning, {"moved it to"}));
    // 41 is what the parent saved; -1 is the fallback when the file cannot be read.
    EXPECT_EQ(store->GetInt(kCoinKey, -1), readable ? 41 : -1);
    if (readable) {
        EXPECT_TRUE(Logged(log, LogLevel::Warning, {"cannot be written", "its values are read"}));
    } else {
        EXPECT_TRUE(Logged(log, LogLevel::Warning,
                           {"cannot read " + file.string(), "stay in the file untouched",
                            "starts without them", "saving is off"}));
    }
    // Tries to change the stored value; the parent then checks that the file's bytes are the same
    // as before.
    store->SetInt(kCoinKey, 42);
    EXPECT_FALSE(store->Save());
}

class PersistentStoreUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(PersistentStoreUnwritable, IsLeftInPlaceAndSavingIsOff) {
    TempFolder folder;
    const fs::path file = folder / "prefs.sqlite";
    {
        auto store = PersistentStore::Open(file);
        store->SetInt(kCoinKey, 41);
        ASSERT_TRUE(store->Save());
    }
    const std::string before = ReadBytes(file);
    // Opens the folder to everyone, so the unprivileged child can reach the file and the file's
    // own permissions decide the outcome.
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(file, GetParam().filePermissions);
    // The child inherits the environment. With sharding set it could run no test at all and still
    // exit with 0, which would pass for success.
    ScopedEnv shardIndex("GTEST_SHARD_INDEX", nullptr);
    ScopedEnv shardCount("GTEST_TOTAL_SHARDS", nullptr);
    const std::string setting = std::string(GetParam().readable ? "1" : "0") + ":" + file.string();
    EXPECT_EQ(testing_support::RunTestInChildProcess("PersistentStoreUnwritableChild.*",
                                                     kUnwritableVariable, setting),
              0);
    // Restores access for the owner, since the checks below have to read the file and open it as a
    // store again.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReadBytes(file) == before) << "the file is unchanged";
    EXPECT_FALSE(fs::exists(CorruptCopy(file, 1)));
    EXPECT_EQ(PersistentStore::Open(file)->GetInt(kCoinKey), 41);
}

// The last argument puts each case's name into its test name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Permissions, PersistentStoreUnwritable,
    ::testing::Values(UnwritableCase{"ReadOnly",
                                     fs::perms::owner_read | fs::perms::group_read |
                                         fs::perms::others_read,
                                     true},
                      UnwritableCase{"NoAccess", fs::perms::none, false}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

struct CorruptCase {
    const char* name;
    // Creates the damaged file at a path where nothing exists yet.
    void (*make)(const fs::path& file);
};

// GoogleTest finds this function by the argument type and prints the name instead of the bytes of
// the struct, which are pointers.
void PrintTo(const CorruptCase& corrupt, std::ostream* out) {
    *out << corrupt.name;
}

void MakeGarbage(const fs::path& file) {
    // An SQLite file starts with a fixed header text, which this content lacks.
    WriteBytes(file, Repeat("this is not an SQLite database\n", 200));
}

// A saved store spanning many pages, with its log already moved into the file.
void MakeFilled(const fs::path& file) {
    auto store = PersistentStore::Open(file);
    store->SetInt(kCoinKey, 500);
    // 300 values of 100 bytes make 30,000 bytes, more than seven pages of 4096 bytes, so half the
    // file or a single page can be damaged while the rest stays whole.
    for (int i = 0; i < 300; ++i) {
        store->SetString(fmt::format("filler-{}", i), std::string(100, 'v'));
    }
    // The store is destroyed on return. SQLite moves the log into the main file when the last
    // connection closes, so damage done afterwards hits the saved rows.
    ASSERT_TRUE(store->Save());
}

void MakeTruncated(const fs::path& file) {
    MakeFilled(file);
    // The header at the start survives, so the file still passes for a database at first sight,
    // but it is shorter than the page count recorded there.
    fs::resize_file(file, fs::file_size(file) / 2);
}

// Reading every row never touches the key index, so only the integrity check can notice.
void MakeDamagedIndex(const fs::path& file) {
    MakeFilled(file);
    std::size_t page = 0;
    std::size_t pageSize = 0;
    {
        // Closed at the end of the block, before the file is changed underneath it. at(0) throws
        // if there is no index, so no other page is damaged by mistake.
        RawDb raw(file);
        page =
            std::stoul(raw.Column("SELECT rootpage FROM sqlite_master WHERE type = 'index'").at(0));
        pageSize = std::stoul(raw.Column("PRAGMA page_size").at(0));
    }
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers its pages from 1: with pages of 4096 bytes, page 3 starts at byte 2 * 4096 =
    // 8192.
    io.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
    const std::string garbage(pageSize, 'Z');
    io.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// An intact database that is not a store, as it has no prefs table. It has to be moved aside
// whole, and the 500 in its scores must not be taken for coins.
void MakeForeignTable(const fs::path& file) {
    RawDb(file).Exec(
        "CREATE TABLE scores (name TEXT, points INTEGER);"
        "INSERT INTO scores VALUES ('PREFS_KEY_COIN', 500)");
}

// A table with the right name but without the column for the kind, so its value cannot be read as
// an entry.
void MakeWrongColumns(const fs::path& file) {
    RawDb(file).Exec(
        "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
        "INSERT INTO prefs VALUES ('PREFS_KEY_COIN', 500)");
}

class PersistentStoreCorrupt : public ::testing::TestWithParam<CorruptCase> {
protected:
    TempFolder folder_;
    fs::path file_ = folder_ / "prefs.sqlite";
};

TEST_P(PersistentStoreCorrupt, IsLoggedMovedAsideAndReplacedByAnEmptyStore) {
    GetParam().make(file_);
    const std::string before = ReadBytes(file_);
    // With an empty file the comparison below could pass without having tested anything.
    ASSERT_FALSE(before.empty());
    const fs::path aside = CorruptCopy(file_, 1);

    LogCapture log;
    auto store = PersistentStore::Open(file_);
    EXPECT_TRUE(Logged(log, LogLevel::Warning, {file_.string(), aside.string()}));
    EXPECT_TRUE(ReadBytes(aside) == before) << "the copy moved aside differs";
    EXPECT_EQ(store->file(), file_);
    EXPECT_FALSE(store->HasKey(kCoinKey));

    store->SetInt(kCoinKey, 7);
    ASSERT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(PersistentStore::Open(file_)->GetInt(kCoinKey), 7);
    // A second copy would mean that the new file was itself taken for a damaged one when it was
    // reopened.
    EXPECT_FALSE(fs::exists(CorruptCopy(file_, 2)));
}

INSTANTIATE_TEST_SUITE_P(Files, PersistentStoreCorrupt,
                         ::testing::Values(CorruptCase{"Garbage", MakeGarbage},
                                           CorruptCase{"Truncated", MakeTruncated},
                                           CorruptCase{"DamagedIndex", MakeDamagedIndex},
                                           CorruptCase{"ForeignTable", MakeForeignTable},
                                           CorruptCase{"WrongColumns", MakeWrongColumns}),
                         [](const auto& info) { return std::string(info.param.name); });

// Current() and the data folder are process-wide; every test leaves them as it found them.
class ProcessWide : public ::testing::Test {
protected:
    void TearDown() override {
        // The store is closed while its folder still exists; folder_ is removed only after
        // TearDown.
        PersistentStore::CloseCurrent();
        SetDataFolder({});
    }

    TempFolder folder_;
};

TEST_F(ProcessWide, CurrentOpensPrefsInTheDataFolderOnFirstUse) {
    SetDataFolder(folder_.path());
    // A store opened earlier in this process could still be current. Closing it makes the next
    // Current() open one in the new folder, and neither call creates the file yet.
    PersistentStore::CloseCurrent();
    const fs::path file = folder_ / "prefs.sqlite";
    EXPECT_FALSE(fs::exists(file));

    PersistentStore::Current().SetInt(kCoinKey, 99);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(PersistentStore::Current().Save());
    // Not saved, so CloseCurrent drops the 5 and the next Current() reads 99 from the file.
    PersistentStore::Current().SetInt(kCoinKey, 5);
    PersistentStore::CloseCurrent();
    EXPECT_EQ(PersistentStore::Current().GetInt(kCoinKey), 99);

    auto installed = PersistentStore::InMemory();
    // Taken before the move, which leaves installed null; the store itself keeps its address.
    const PersistentStore* address = installed.get();
    PersistentStore::SetCurrent(std::move(installed));
    EXPECT_EQ(&PersistentStore::Current(), address);
    EXPECT_FALSE(PersistentStore::Current().HasKey(kCoinKey));

    // Null takes the installed store out again, and the next Current() goes back to the file in
    // the data folder.
    PersistentStore::SetCurrent(nullptr);
    EXPECT_EQ(PersistentStore::Current().file(), file);
    EXPECT_EQ(PersistentStore::Current().GetInt(kCoinKey), 99);
}

TEST_F(ProcessWide, DataFolderPrefersTheSettingThenTheEnvironmentThenTheUserFolder) {
    const std::string xdg = (folder_ / "xdg").string();
    const std::string fromEnv = (folder_ / "env" / "nested").string();
    // Points the user folder into the scratch folder, so the test neither depends on the real one
    // nor writes to it.
    ScopedEnv xdgHome("XDG_DATA_HOME", xdg.c_str());
    ScopedEnv runnerDir("RUNNER_DATA_DIR", nullptr);

    // Moving this folder would strand every player's saved coins.
    EXPECT_EQ(DataFolder(), fs::path(xdg) / "runner-game" / "runner");
    EXPECT_TRUE(fs::is_directory(fs::path(xdg) / "runner-game" / "runner"));

    // Set directly, because runnerDir already holds the former value and restores it at the end of
    // the scope.
    setenv("RUNNER_DATA_DIR", fromEnv.c_str(), 1);
    EXPECT_EQ(DataFolder(), fs::path(fromEnv));
    EXPECT_TRUE(fs::is_directory(fromEnv));

    SetDataFolder(folder_ / "set");
    EXPECT_EQ(DataFolder(), folder_ / "set");
    EXPECT_TRUE(fs::is_directory(folder_ / "set"));

    // An empty path removes the setting, so the environment variable decides again.
    SetDataFolder({});
    EXPECT_EQ(DataFolder(), fs::path(fromEnv));
}

TEST_F(ProcessWide, AFolderThatCannotBeCreatedIsWarnedOfOnceWhileItStaysTheSame) {
    std::ofstream(folder_ / "plain-file") << "x";
    LogCapture log;
    // Counts over the whole log at each call, so the numbers expected below are running totals.
    const auto warnings = [&log] {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const auto& line) {
            return line.text.find("DataFolder: cannot create") != std::string::npos;
        });
    };
    SetDataFolder(folder_ / "plain-file");
    for (int call = 0; call < 3; ++call) {
        // The path is returned even though the folder cannot be created; the warning is the only
        // sign of it here.
        EXPECT_EQ(DataFolder(), folder_ / "plain-file");
    }
    EXPECT_EQ(warnings(), 1);
    SetDataFolder(folder_ / "plain-file" / "below");
    DataFolder();
    EXPECT_EQ(warnings(), 2) << "another folder is another fault";
    SetDataFolder(folder_ / "fine");
    DataFolder();
    SetDataFolder(folder_ / "plain-file");
    DataFolder();
    EXPECT_EQ(warnings(), 3) << "the fault again after a good folder is news";
}

constexpr const char* kChildFileVariable = "RUNNER_STORE_CHILD_FILE";
// Has to match the suite and test name of the TEST below, since the parent picks the child's test
// by this text.
constexpr const char* kChildTest = "PersistentStoreChild.SavesCoinsWhenRunByTheParent";
// Differs from the fallback 0 of GetInt, so a child that saved nothing cannot pass unnoticed.
constexpr int kChildCoins = 73519;

// Does its work only inside the process started by ValueSurvivesANewProcess.
TEST(PersistentStoreChild, SavesCoinsWhenRunByTheParent) {
    const char* file = std::getenv(kChildFileVariable);
    if (file == nullptr) {
        GTEST_SKIP() << "runs only as the child of PersistentStoreProcess";
    }
    auto store = PersistentStore::Open(file);
    store->SetInt(kCoinKey, kChildCoins);
    ASSERT_TRUE(store->Save());
}

TEST(PersistentStoreProcess, ValueSurvivesANewProcess) {
    TempFolder folder;
    // The parent does not open the file before the child has ended, so the coins it reads were
    // never in its own memory.
    const fs::path file = folder / "prefs.sqlite";
    // Sharding would hand the child's only test to another shard.
    ScopedEnv shardIndex("GTEST_SHARD_INDEX", nullptr);
    ScopedEnv shardCount("GTEST_TOTAL_SHARDS", nullptr);
    ASSERT_EQ(testing_support::RunTestInChildProcess(kChildTest, kChildFileVariable, file.string()),
              0);
    EXPECT_EQ(PersistentStore::Open(file)->GetInt(kCoinKey), kChildCoins);
}

}  // namespace
}  // namespace engine
