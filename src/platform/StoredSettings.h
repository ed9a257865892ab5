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

// SQLite file in the data folder; every write is committed durably before it returns.
// Opening a file that is not a settings database throws SettingsError and leaves it untouched.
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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
