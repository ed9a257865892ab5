#pragma once
// Integer and text values by key, kept across runs.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class StoredSettings {
  public:
    virtual ~StoredSettings() = default;
    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
};

class MemorySettings final : public StoredSettings {
  public:
    int GetInt(const std::string& key, int defaultValue = 0) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;

  private:
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> texts_;
};

// SQLite file in the data folder. Every write is committed before it returns: a killed game
// loses nothing. Sync() makes the commits since the last one survive a power cut too; the
// front end calls it after every frame, and the destructor does.
// A file that is not a sound settings database (not a database, failing its integrity check,
// not a regular file) is moved aside as "<file>.unreadable[.N]", logged, and a fresh store
// starts with the defaults. A file that cannot be opened (permissions) throws SettingsError
// and stays as it is. A read that fails later (a damaged page) is logged and throws
// SettingsError: it is never taken for a missing key.
class SqliteSettings final : public StoredSettings {
  public:
    explicit SqliteSettings(const std::filesystem::path& file);
    ~SqliteSettings() override;
    int GetInt(const std::string& key, int defaultValue = 0) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    // Puts the writes since the last call on the disk (one sync, none when nothing changed).
    // A failing disk is logged: the writes stay committed and the next call tries again.
    void Sync();

    // Where a damaged file found at opening was moved, or empty.
    const std::string& setAsidePath() const { return setAside_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string setAside_;
};

}  // namespace platform
