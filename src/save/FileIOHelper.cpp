/*
 * Saves and reads UserData at a path the caller gives, using a cipher that InitDesEnc must set
 * first. SaveFile serialises, encrypts and writes durably; ReadFile decrypts and parses in the
 * opposite order.
 */
#include "save/FileIOHelper.h"

#include <memory>

#include "platform/World.h"

#include <stdexcept>

#include "save/FileStore.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"

namespace save {

FileIOHelper& FileIOHelper::Instance() {
    // Inside the game each world has its own; a tool without a world has one for the process.
    if (platform::World::hasCurrent()) {
        struct Slot {
            std::unique_ptr<FileIOHelper> helper{new FileIOHelper()};
        };
        return *platform::World::current().context<Slot>().helper;
    }
    static FileIOHelper instance;
    return instance;
}

void FileIOHelper::InitDesEnc(const std::string& key) {
    // The new cipher is built before emplace destroys the old one, so a throwing constructor
    // leaves the old one in use.
    desEncrypt.emplace(DesEncryption(key));
}

const DesEncryption& FileIOHelper::cipher() const {
    if (!desEncrypt) throw std::logic_error("FileIOHelper used before InitDesEnc");
    return *desEncrypt;
}

void FileIOHelper::SaveFile(const std::string& filePath, const UserData& userData) {
    // Fetched first, so a forgotten InitDesEnc is reported before any other work or file access.
    const DesEncryption& des = cipher();
    std::vector<std::uint8_t> plain = NrbfWriter().Write(userData);
    WriteFileDurably(filePath, des.Encrypt(plain));
}

UserData FileIOHelper::ReadFile(const std::string& filePath) {
    const DesEncryption& des = cipher();
    std::vector<std::uint8_t> plain = des.Decrypt(ReadWholeFile(filePath));
    return NrbfReader().Read(plain);
}

}  // namespace save
