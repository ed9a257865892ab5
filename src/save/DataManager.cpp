/*
 * Keeps UserData in one encrypted file, GameData.dat, inside a folder that must be set first. Save
 * writes the record, encrypts it and stores it durably; Load runs the reverse steps. Both share
 * the cipher built once in the constructor.
 */
#include "save/DataManager.h"

#include <memory>

#include "platform/World.h"

#include <sys/stat.h>

#include "platform/Log.h"
#include "save/BuildKey.h"
#include "save/FileStore.h"
#include "save/NrbfReader.h"
#include "save/SaveErrors.h"

namespace save {

DataManager& DataManager::Instance() {
    // Inside the game each world has its own; a tool without a world has one for the process.
    if (platform::World::hasCurrent()) {
        // Being local to this member function, Slot may call the private constructor.
        struct Slot {
            std::unique_ptr<DataManager> helper{new DataManager()};
        };
        return *platform::World::current().context<Slot>().helper;
    }
    static DataManager instance;
    return instance;
}

// The cipher checks the key string here, so an unusable one throws KeyError from Instance().
DataManager::DataManager() : desEncrypt(BuildKeyString()) {}

void DataManager::SetDataFolder(const std::string& folder) {
    dataFilePath = folder + "/GameData.dat";
}

void DataManager::requireFolder() const {
    if (dataFilePath.empty()) throw FileError("the data folder has not been set");
}

std::optional<UserData> DataManager::Load() {
    requireFolder();
    platform::Log::write("dataFilePath  " + dataFilePath);
    struct stat st {};
    if (::stat(dataFilePath.c_str(), &st) != 0) return std::nullopt;
    platform::Log::write("User Data Exists");
    std::vector<std::uint8_t> plain = desEncrypt.Decrypt(ReadWholeFile(dataFilePath));
    return NrbfReader().Read(plain);
}

void DataManager::Save(const UserData& instance) {
    requireFolder();
    // Encryption finishes before the file is touched, so a failure in it leaves the old save as it
    // was.
    std::vector<std::uint8_t> cipherText = desEncrypt.Encrypt(form.Write(instance));
    WriteFileDurably(dataFilePath, cipherText);
    platform::Log::write("Encrypted: " + std::to_string(cipherText.size()));
}

}  // namespace save
