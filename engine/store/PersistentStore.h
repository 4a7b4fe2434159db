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
// Opening never fails and never throws. A file that cannot be opened or is corrupt is logged,
// renamed to "<name>.corrupt-<N>" (a free N, so earlier copies are kept) and replaced by a fresh
// empty file; if no file can be created the store keeps its values in memory only.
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
    // A store with no file: Save succeeds and keeps values only as long as the store lives.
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
    // logged, the changes stay pending for the next Save, and false is returned.
    bool Save() noexcept;

    // The backing file; empty when the store lives in memory only.
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    explicit PersistentStore(std::filesystem::path file);
    void Attach();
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
};

}  // namespace engine
