/*
 * Mirrors an SQLite table in a map and writes back only what changed. Attach checks the file and
 * Load fills values_; from then on getters and setters touch memory alone, with dirty_ and
 * cleared_ recording what the file still lacks. Save hands these to WriteChanges and resets them
 * only after the commit. The SQLite helpers report failure by throwing SqlError, whose code lets
 * Open choose between moving the file aside, reading it without writing, and running from memory.
 */
#include "engine/store/PersistentStore.h"

#include "engine/store/DataFolderSync.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/DataFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The store's value type, spelled again because the class keeps its alias private.
using Value = std::variant<int, float, std::string>;

// How long SQLite keeps retrying a locked file before it gives up with SQLITE_BUSY; the calling
// thread waits meanwhile.
constexpr int kBusyTimeoutMs = 1000;
// Indexed by the position of the kind in Value.
constexpr const char* kKindNames[] = {"int", "float", "string"};

// Carries the SQLite code beside the message because Open picks its recovery by code. The checks
// below also throw it with SQLITE_CORRUPT for faults that SQLite itself did not report.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The message is copied into the exception, so it outlives the connection. A null `db`, as after
// an open that could not allocate a handle, leaves only the general text for the code.
[[noreturn]] void Fail(sqlite3* db, int code) {
    throw SqlError(code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK) {
        Fail(db, code);
    }
}

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // Ownership is taken before Check can throw. A failed prepare leaves `raw` null, which the
    // smart pointer ignores.
    Statement statement(raw);
    Check(db, code);
    return statement;
}

// True while a row is ready.
bool Step(sqlite3* db, const Statement& statement) {
    int code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code != SQLITE_DONE) {
        Fail(db, code);
    }
    return false;
}

void Run(sqlite3* db, const char* sql) {
    Statement statement = Prepare(db, sql);
    while (Step(db, statement)) {
    }
}

std::string Text(const Statement& statement, int column) {
    // sqlite3_column_bytes must follow sqlite3_column_text to measure the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
    // SQLite gives a null pointer for an SQL NULL, which reads as an empty string here.
    if (text == nullptr) {
        return {};
    }
    // The length comes from SQLite rather than from a terminator, so text with a NUL inside is
    // kept whole.
    return std::string(text,
                       static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), column)));
}

// `index` counts from 1, as SQLite parameters do. SQLITE_TRANSIENT makes SQLite copy the text, so
// the view need not outlive this call.
void BindText(sqlite3* db, const Statement& statement, int index, std::string_view text) {
    Check(db, sqlite3_bind_text64(statement.get(), index, text.data(), text.size(),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
}

// Autocommit is on when no transaction is open, either because BEGIN failed or because SQLite
// already rolled back by itself. Errors are ignored instead of thrown: this runs while Save
// handles another failure, and Save is noexcept.
void RollBack(sqlite3* db) {
    if (sqlite3_get_autocommit(db) != 0) {
        return;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "ROLLBACK", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
}

// Only these say the file itself is damaged. Anything else (a lock, a full disk, permissions, a
// read-only file) passes or can be mended, and moving the file aside would hide the player's data.
bool FileIsCorrupt(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff is 11, SQLITE_CORRUPT.
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

// What a failure is, for the log: SQLite's name of the code and its message.
std::string Describe(const SqlError& failure) {
    return fmt::format("{} ({})", failure.what(), sqlite3_errstr(failure.code()));
}

// A sound database answers with the single row "ok". A file that is no database throws
// SQLITE_NOTADB from Prepare or Step before there is a verdict; both codes lead Open to move the
// file aside.
void CheckIntact(sqlite3* db) {
    // One problem is enough to reject the file and keeps the log line short.
    Statement statement = Prepare(db, "PRAGMA quick_check(1)");
    std::string verdict = Step(db, statement) ? Text(statement, 0) : "no result";
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        throw SqlError(SQLITE_CORRUPT, "integrity check failed: " + verdict);
    }
}

// False for a file with no tables yet, which is how a new file looks.
bool HasPrefsTable(sqlite3* db) {
    // An underscore is a wildcard in LIKE, so it is escaped to match only names that really start
    // with "sqlite_", which SQLite reserves for its own tables.
    Statement tables = Prepare(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                               "LIKE 'sqlite\\_%' ESCAPE '\\'");
    std::vector<std::string> names;
    while (Step(db, tables)) {
        names.push_back(Text(tables, 0));
    }
    if (names.empty()) {
        return false;
    }
    // The list must be exactly one table named prefs. A database with other tables counts as
    // corrupt, so Open moves it aside instead of adding to it.
    if (names != std::vector<std::string>{"prefs"}) {
        throw SqlError(SQLITE_CORRUPT,
                       fmt::format("unexpected tables: {}", fmt::join(names, ", ")));
    }
    // Ordering by cid gives the columns in declaration order, and a star marks a primary key
    // column, so the expected shape is "key*", "kind", "value". The key must be the primary key
    // because INSERT OR REPLACE in WriteChanges relies on it to replace the old row.
    Statement columns = Prepare(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
    std::vector<std::string> shape;
    while (Step(db, columns)) {
        shape.push_back(Text(columns, 0) + (sqlite3_column_int(columns.get(), 1) != 0 ? "*" : ""));
    }
    if (shape != std::vector<std::string>{"key*", "kind", "value"}) {
        throw SqlError(SQLITE_CORRUPT,
                       fmt::format("unexpected columns in prefs: {}", fmt::join(shape, ", ")));
    }
    return true;
}

// The value of the current row, or nothing when kind and stored value disagree.
std::optional<Value> Decode(const Statement& row) {
    std::string kind = Text(row, 1);
    int type = sqlite3_column_type(row.get(), 2);
    if (kind == kKindNames[0] && type == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(row.get(), 2);
        // SQLite integers have 64 bits. A stored 2147483648 is one past the int range, so it
        // yields nothing rather than a wrapped number.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            return static_cast<int>(value);
        }
    } else if (kind == kKindNames[1] && type == SQLITE_FLOAT) {
        double value = sqlite3_column_double(row.get(), 2);
        // Converting a finite double beyond the float range is undefined, so 1e300 is refused.
        // Infinities exist in both types and pass.
        if (!std::isfinite(value) || std::fabs(value) <= std::numeric_limits<float>::max()) {
            return static_cast<float>(value);
        }
    } else if (kind == kKindNames[1] && type == SQLITE_NULL) {
        // SQLite stores a NaN as NULL.
        return std::numeric_limits<float>::quiet_NaN();
    } else if (kind == kKindNames[2] && type == SQLITE_TEXT) {
        return Text(row, 2);
    }
    return std::nullopt;
}

// Fills parameters 2 and 3 of the upsert; the caller binds the key as parameter 1. A float widens
// to double without loss, so Decode gets the same number back.
void BindValue(sqlite3* db, const Statement& statement, const Value& value) {
    BindText(db, statement, 2, kKindNames[value.index()]);
    if (const int* number = std::get_if<int>(&value)) {
        Check(db, sqlite3_bind_int(statement.get(), 3, *number));
    } else if (const float* real = std::get_if<float>(&value)) {
        Check(db, sqlite3_bind_double(statement.get(), 3, *real));
    } else {
        BindText(db, statement, 3, std::get<std::string>(value));
    }
}

// Picks the first free "<name>.corrupt-<N>"; only this process writes in its data folder, so
// nothing can take the name between the check and the rename.
fs::path MoveAside(const fs::path& file, std::error_code& error) {
    for (int n = 1;; ++n) {
        fs::path target = file;
        target += ".corrupt-" + std::to_string(n);
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        fs::file_status status = fs::symlink_status(target, error);
        if (fs::exists(status)) {
            continue;
        }
        // A status that is neither existing nor not_found means the lookup failed. The empty path
        // reports that, with the cause in `error`; trying further numbers could go on without end.
        if (status.type() != fs::file_type::not_found) {
            return {};
        }
        fs::rename(file, target, error);
        return error ? fs::path() : target;
    }
}

// The slot is built on first use, so it is ready whenever Current is first called. A store still
// in it at process exit is destroyed without a Save.
std::unique_ptr<PersistentStore>& CurrentSlot() {
    static std::unique_ptr<PersistentStore> current;
    return current;
}

}  // namespace

// The v2 close waits for statements that are still open, so a connection may be released before
// them.
void PersistentStore::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

PersistentStore::PersistentStore(std::filesystem::path file) : file_(std::move(file)) {}

PersistentStore::~PersistentStore() = default;

PersistentStore& PersistentStore::Current() {
    std::unique_ptr<PersistentStore>& current = CurrentSlot();
    if (!current) {
        current = Open(DataFolder() / "prefs.sqlite");
    }
    return *current;
}

// The replaced store is destroyed here along with its unsaved changes, and references from an
// earlier Current() dangle.
void PersistentStore::SetCurrent(std::unique_ptr<PersistentStore> store) {
    CurrentSlot() = std::move(store);
}

void PersistentStore::CloseCurrent() {
    CurrentSlot().reset();
}

// An empty path and a null db_ with an empty savingOff_ mark this kind of store: Save skips the
// database, forgets the pending changes and returns true.
std::unique_ptr<PersistentStore> PersistentStore::InMemory() {
    return std::unique_ptr<PersistentStore>(new PersistentStore({}));
}

// A store without its file: values in memory, saving off.
std::unique_ptr<PersistentStore> PersistentStore::MemoryInstead(const fs::path& file,
                                                                const std::string& why) {
    // A file that exists but may not be read holds the player's coins all the same: say that
    // they are still there, so nobody takes the empty run for lost coins.
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        Log::Warning(fmt::format(
            "PersistentStore: cannot read {}: {}; its values (saved coins among them) stay in "
            "the file untouched, this run starts without them in memory and saving is off",
            file.string(), why));
    } else {
        Log::Warning(
            fmt::format("PersistentStore: cannot use {}: {}; the file is left as it is, "
                        "values are kept in memory only and saving is off",
                        file.string(), why));
    }
    std::unique_ptr<PersistentStore> store = InMemory();
    // A non-empty reason is what switches saving off. Describe always yields at least its
    // brackets, so the reason cannot end up empty.
    store->savingOff_ = why;
    return store;
}

// The file as it is, for reading only; null when even that fails.
std::unique_ptr<PersistentStore> PersistentStore::ReadOnlyInstead(const fs::path& file,
                                                                  const std::string& why) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return nullptr;
    }
    try {
        std::unique_ptr<PersistentStore> store(new PersistentStore(file));
        // Any SqlError in here, corruption included, becomes a null result, and Open then falls
        // back to memory.
        store->AttachReadOnly();
        store->savingOff_ = why;
        Log::Warning(
            fmt::format("PersistentStore: {} cannot be written: {}; its values are "
                        "read and saving is off",
                        file.string(), why));
        return store;
    } catch (const SqlError&) {
        return nullptr;
    }
}

// Tries the file, then the fallback that fits the error. SQLITE_NOTADB on prefs.sqlite renames it
// to prefs.sqlite.corrupt-1 and attaches a new file; SQLITE_CANTOPEN leaves it in place and tries
// ReadOnlyInstead, then MemoryInstead.
std::unique_ptr<PersistentStore> PersistentStore::Open(const std::filesystem::path& file) {
    std::string reason;
    try {
        std::unique_ptr<PersistentStore> store(new PersistentStore(file));
        store->Attach();
        return store;
    } catch (const SqlError& failure) {
        if (!FileIsCorrupt(failure.code())) {
            const std::string why = Describe(failure);
            if (auto readOnly = ReadOnlyInstead(file, why)) {
                return readOnly;
            }
            return MemoryInstead(file, why);
        }
        // The text is copied because `failure` ends with this handler, while the log line below
        // still needs it.
        reason = failure.what();
    }
    std::error_code error;
    // Unwinding has already destroyed the failed store and closed its connection, which matters
    // where an open file cannot be renamed.
    fs::path moved = MoveAside(file, error);
    if (moved.empty()) {
        return MemoryInstead(
            file, fmt::format("{}; moving it aside failed: {}", reason, error.message()));
    }
    Log::Warning(
        fmt::format("PersistentStore: {} was unusable ({}); moved it to {} and started "
                    "an empty store",
                    file.string(), reason, moved.string()));
    // One retry only: whatever goes wrong this time, corruption included, ends in memory, so files
    // cannot be moved aside in a loop.
    try {
        std::unique_ptr<PersistentStore> store(new PersistentStore(file));
        store->Attach();
        return store;
    } catch (const SqlError& fresh) {
        return MemoryInstead(file, Describe(fresh));
    }
}

// Throws SqlError; the caller discards the store then.
void PersistentStore::Attach() {
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(file_.string().c_str(), &raw,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open usually still returns a handle. Storing it before Check gets it closed, and
    // Check reads the error message from it.
    db_.reset(raw);
    Check(raw, code);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Both checks come before the first statement that writes, so a damaged or foreign file is
    // rejected before this code changes it.
    CheckIntact(raw);
    bool existing = HasPrefsTable(raw);
    // SQLite may open a write-protected file read-only even when asked for read and write.
    // Throwing here sends Open to ReadOnlyInstead now instead of letting the first Save fail.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        throw SqlError(SQLITE_READONLY, "the file is read-only");
    }
    Statement journal = Prepare(raw, "PRAGMA journal_mode=WAL");
    if (!Step(raw, journal) || Text(journal, 0) != "wal") {
        // The rollback journal still commits atomically; only concurrency suffers.
        Log::Warning(
            fmt::format("PersistentStore: {} cannot use write-ahead logging", file_.string()));
    }
    // Step left this statement on its row; finalizing it ends its read before the next statements
    // change settings and schema.
    journal.reset();
    // FULL syncs the log at each commit, so a finished Save also survives a power cut.
    Run(raw, "PRAGMA synchronous=FULL");
    if (!existing) {
        // `value` has no declared type, so SQLite stores what is bound without converting it. The
        // float 2.0 stays a REAL and the string "12" stays text, as Decode requires.
        Run(raw, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)");
    }
    Load();
}

// Opens without the create flag and accepts a file with no tables as an empty store. The caller
// sets savingOff_ afterwards.
void PersistentStore::AttachReadOnly() {
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(file_.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db_.reset(raw);
    Check(raw, code);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    CheckIntact(raw);
    if (HasPrefsTable(raw)) {
        Load();
    }
    // Rows the store could not read stay in the file: nothing is written.
    dirty_.clear();
    // The values are in memory by now, so the connection is not kept. Save tests savingOff_ before
    // db_, so it does not take this store for an InMemory one.
    db_.reset();
}

// Decode reads kind and value as columns 1 and 2, so the order in this SELECT must stay as it is.
void PersistentStore::Load() {
    sqlite3* db = db_.get();
    Statement rows = Prepare(db, "SELECT key, kind, value FROM prefs");
    while (Step(db, rows)) {
        std::string key = Text(rows, 0);
        if (std::optional<Value> value = Decode(rows)) {
            values_.insert_or_assign(std::move(key), std::move(*value));
        } else {
            Log::Warning(fmt::format("PersistentStore: dropping the unreadable value of '{}' in {}",
                                     key, file_.string()));
            // The next Save deletes the row.
            dirty_.insert(std::move(key));
        }
    }
}

bool PersistentStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

template <class T>
T PersistentStore::Get(std::string_view key, T fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return fallback;
    }
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? *value : fallback;
}

int PersistentStore::GetInt(std::string_view key, int fallback) const {
    return Get<int>(key, fallback);
}

float PersistentStore::GetFloat(std::string_view key, float fallback) const {
    return Get<float>(key, fallback);
}

std::string PersistentStore::GetString(std::string_view key, std::string fallback) const {
    return Get<std::string>(key, std::move(fallback));
}

// The key is marked even if the new value equals the old one. Repeated writes of a key cost one
// row at the next Save, since dirty_ holds each key once.
void PersistentStore::Put(std::string_view key, Value value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_.emplace(key);
}

void PersistentStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}

void PersistentStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}

void PersistentStore::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

void PersistentStore::DeleteKey(std::string_view key) {
    // An erased key stays in dirty_ without a value, which WriteChanges turns into a DELETE. An
    // unknown key is not marked, so it causes no write.
    if (auto found = values_.find(key); found != values_.end()) {
        values_.erase(found);
        dirty_.emplace(key);
    }
}

// Earlier marks are pointless once the whole table is to be emptied; later writes mark their keys
// anew. DeleteAll followed by SetInt("a", 1) saves as one DELETE of all rows and one insert.
void PersistentStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    cleared_ = true;
}

bool PersistentStore::Save() noexcept {
    // With nothing pending the answer is true, even when saving is off.
    if (!cleared_ && dirty_.empty()) {
        return true;
    }
    if (!savingOff_.empty()) {
        if (!savingOffLogged_) {
            savingOffLogged_ = true;
            Log::Error(fmt::format("PersistentStore: not saved, saving is off ({})", savingOff_));
        }
        return false;
    }
    if (db_) {
        try {
            WriteChanges();
        } catch (const std::exception& error) {
            RollBack(db_.get());
            // Callers retry at every checkpoint; the same failure again is no news.
            std::string line =
                fmt::format("PersistentStore: saving {} failed: {}", file_.string(), error.what());
            if (line != lastSaveFailure_) {
                Log::Error(line);
                lastSaveFailure_ = std::move(line);
            }
            return false;
        }
        lastSaveFailure_.clear();
        // Runs only after the commit, so the copy it starts includes this save.
        SyncDataFolder();
    }
    // Reached only on success; the early returns above keep the marks, so the next Save tries the
    // same changes again.
    dirty_.clear();
    cleared_ = false;
    return true;
}

// A throw at any point leaves the transaction open, and Save then rolls it back.
void PersistentStore::WriteChanges() {
    sqlite3* db = db_.get();
    // IMMEDIATE takes the write lock at once, so a busy file fails here before any row has
    // changed.
    Run(db, "BEGIN IMMEDIATE");
    // The table must be emptied before the upserts, or it would lose the values set after
    // DeleteAll.
    if (cleared_) {
        Run(db, "DELETE FROM prefs");
    }
    Statement upsert =
        Prepare(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
    Statement remove = Prepare(db, "DELETE FROM prefs WHERE key = ?1");
    for (const std::string& key : dirty_) {
        auto found = values_.find(key);
        const Statement& statement = found != values_.end() ? upsert : remove;
        BindText(db, statement, 1, key);
        if (found != values_.end()) {
            BindValue(db, statement, found->second);
        }
        Step(db, statement);
        // The statement must be reset before its parameters can be bound again. Old bindings
        // survive a reset, but each round binds every parameter its statement has.
        sqlite3_reset(statement.get());
    }
    Run(db, "COMMIT");
}

}  // namespace engine
