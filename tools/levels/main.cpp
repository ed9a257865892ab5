// quillora-levels: checks the level content and proves every level winnable.
//
//   quillora-levels validate [--content DIR] [--max-level N]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "LevelValidator.h"

int main(int argc, char** argv) {
    CLI::App app{"Checks Quillora's level templates, waypoint and stroke templates and pens"};
    app.require_subcommand(1);
    std::filesystem::path content = QUILLORA_CONTENT_DIR;
    int maxLevel = levels::kDefaultMaxLevel;
    auto* validate = app.add_subcommand(
        "validate", "Load every level the game can ask for, check it and prove it winnable");
    validate->add_option("--content", content, "Content folder")->check(CLI::ExistingDirectory);
    validate->add_option("--max-level", maxLevel, "Last level number (GameManager.maxLevel)")
        ->check(CLI::Range(1, 10000));
    CLI11_PARSE(app, argc, argv);
    try {
        return levels::RunValidate(content, maxLevel, std::cout);
    } catch (const std::exception& e) {
        std::cerr << "quillora-levels: " << e.what() << "\n";
        return 2;
    }
}
