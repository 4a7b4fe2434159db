#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

// Player preferences and progress (the coin count lives under "PREFS_KEY_COIN"): 32-bit
// integers, floats and strings under string keys, kept in an SQLite file.
//
// Reads and writes work on an in-memory table, so a read sees every earlier write at once;
// nothing reaches the file until Save. Each value keeps its kind: reading it with another kind's
// getter returns that getter's fallback, never a conversion. An absent key reads as the fallback.
//
// Opening never fails and never throws. Only a file that is not a database or fails its
// integrity check is logged, renamed to "<name>.corrupt-<N>" (a free N, so earlier copies are
// kept) and replaced by a fresh empty file. Any other failure (busy, locked, read-only, no
// permission, I/O) is logged as what it is and leaves the file in place: a read-only file is
// still read, so its values stay readable; otherwise the store starts empty in memory. Either
// way saving is off (CanSave() is false) and every Save with changes returns false.
//
// One data folder belongs to one running game: see DataFolderLock.
//
// A store is used from one thread at a time.
class PersistentStore {
public:
    // The process's store, opened at DataFolder() / "prefs.sqlite" on first use. The reference
    // stays valid until SetCurrent or CloseCurrent.
    static PersistentStore& Current();
    // Installs `store` as the current one; nullptr brings back the lazily opened default.
    static void SetCurrent(std::unique_ptr<PersistentStore> store);
    // Drops the current store without saving it; the next Current() opens the default again.
    static void CloseCurrent();

    // The store kept in `file`, created if absent; never null (see the class comment).
    static std::unique_ptr<PersistentStore> Open(const std::filesystem::path& file);
    // A store with no file by choice (designer runs, tests): Save succeeds and keeps values only
    // as long as the store lives.
    static std::unique_ptr<PersistentStore> InMemory();

    // Drops unsaved changes.
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string fallback = "") const;

    // A write replaces any earlier value under `key`, whatever its kind.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every change since the last successful Save in one transaction, so a crash leaves
    // the file with either all of them or none. On failure the file is unchanged, the error is
    // logged (once while the same failure repeats), the changes stay pending for the next Save,
    // and false is returned. With saving off, a Save with changes returns false (logged the
    // first time).
    bool Save() noexcept;

    // False when the store could not use its file for writing; SavingOffReason() says why.
    bool CanSave() const { return savingOff_.empty(); }
    const std::string& SavingOffReason() const { return savingOff_; }

    // The backing file; empty when the store lives in memory only.
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    explicit PersistentStore(std::filesystem::path file);
    // Throws on failure (the caller discards the store then).
    void Attach();
    void AttachReadOnly();
    static std::unique_ptr<PersistentStore> MemoryInstead(const std::filesystem::path& file,
                                                          const std::string& why);
    static std::unique_ptr<PersistentStore> ReadOnlyInstead(const std::filesystem::path& file,
                                                            const std::string& why);
    void Load();
    void WriteChanges();
    template <class T>
    T Get(std::string_view key, T fallback) const;
    void Put(std::string_view key, Value value);

    std::filesystem::path file_;
    std::unique_ptr<sqlite3, Closer> db_;
    std::map<std::string, Value, std::less<>> values_;
    // Keys changed since the last Save; a key absent from values_ is deleted from the file.
    std::set<std::string, std::less<>> dirty_;
    // DeleteAll was called since the last Save: the file's table is emptied first.
    bool cleared_ = false;
    std::string savingOff_;
    bool savingOffLogged_ = false;
    // The last failed save's log line, until a save succeeds.
    std::string lastSaveFailure_;
};

}  // namespace engine
