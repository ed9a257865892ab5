// quillora-profile: reads, writes and checks save files for support and players.
//   quillora-profile decode FILE        print the profile as JSON
//   quillora-profile encode JSON OUT    write a save file from such JSON
//   quillora-profile check FILE         tell whether the file decrypts and decodes
// --key TEXT replaces the build's key string.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ProfileJson.h"
#include "save/BuildKey.h"
#include "save/FileIOHelper.h"
#include "save/SaveErrors.h"

namespace {

const char* kindOf(const save::SaveError& e) {
    if (dynamic_cast<const save::FileError*>(&e)) return "file error";
    if (dynamic_cast<const save::DecryptError*>(&e)) return "decryption error";
    if (dynamic_cast<const save::KeyError*>(&e)) return "key error";
    return "error";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Decode, encode and check Quillora save files"};
    app.require_subcommand(1);
    app.fallthrough();  // --key may come before or after the subcommand
    std::string key(save::BuildKeyString());
    app.add_option("--key", key, "key string of the cipher (default: the game's)");

    std::string file, jsonFile, outFile;
    auto* decode = app.add_subcommand("decode", "print the profile in FILE as JSON");
    decode->add_option("FILE", file, "save file")->required();
    auto* encode = app.add_subcommand("encode", "write a save file OUT from the profile in JSON");
    encode->add_option("JSON", jsonFile, "profile as JSON ('-' for standard input)")->required();
    encode->add_option("OUT", outFile, "save file to write")->required();
    auto* check = app.add_subcommand("check", "tell whether FILE decrypts and decodes");
    check->add_option("FILE", file, "save file")->required();

    CLI11_PARSE(app, argc, argv);

    save::FileIOHelper& io = save::FileIOHelper::Instance();
    try {
        io.InitDesEnc(key);
        if (*decode) {
            std::cout << profile::ToJson(io.ReadFile(file)).dump(2) << "\n";
        } else if (*encode) {
            std::stringstream text;
            if (jsonFile == "-") {
                text << std::cin.rdbuf();
            } else {
                std::ifstream in(jsonFile, std::ios::binary);
                if (!in) {
                    std::cerr << "quillora-profile: cannot open " << jsonFile << "\n";
                    return 1;
                }
                text << in.rdbuf();
            }
            UserData d;
            try {
                d = profile::FromJson(nlohmann::json::parse(text.str()));
            } catch (const std::exception& e) {
                std::cerr << "quillora-profile: " << jsonFile << ": " << e.what() << "\n";
                return 1;
            }
            io.SaveFile(outFile, d);
        } else {
            UserData d = io.ReadFile(file);
            std::cout << file << ": ok, a profile at level " << d.Level_Last_Play << " with "
                      << d.Gem << " gems and "
                      << (d.UnlockPen ? std::to_string(d.UnlockPen->size()) : "no") << " pens\n";
        }
    } catch (const save::SaveError& e) {
        // A decoding error names itself and its offset already.
        std::cerr << "quillora-profile: " << (file.empty() ? outFile : file) << ": ";
        if (!dynamic_cast<const save::DecodeError*>(&e)) std::cerr << kindOf(e) << ": ";
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
