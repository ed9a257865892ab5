// quillora-levels: checks the level content and proves every level winnable.
//
//   quillora-levels validate [--content DIR] [--max-level N] [--figures FILE.csv]
//   quillora-levels preview OUT.png [--level PATH] [--content DIR]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "LevelValidator.h"
#ifdef QUILLORA_LEVELS_PREVIEW
#include "LevelPreview.h"
#endif

// The exit status has three sources: CLI11_PARSE returns its own for help or bad arguments, the
// chosen subcommand's function supplies one, and 2 means an exception reached the handler at the
// end.
int main(int argc, char** argv) {
    CLI::App app{"Checks Quillora's level templates, waypoint and stroke templates and pens"};
    app.require_subcommand(1);
    // Options are bound to these locals by reference, so whatever they hold before the parse is
    // the default. Both subcommands can share this one because a run accepts exactly one of them.
    std::filesystem::path content = QUILLORA_CONTENT_DIR;
    int maxLevel = levels::kDefaultMaxLevel;
    auto* validate = app.add_subcommand(
        "validate", "Load every level the game can ask for, check it and prove it winnable");
    // The folder check runs on a value given on the command line; the built-in default does not go
    // through it.
    validate->add_option("--content", content, "Content folder")->check(CLI::ExistingDirectory);
    validate->add_option("--max-level", maxLevel, "Last level number (GameManager.maxLevel)")
        ->check(CLI::Range(1, 10000));
    // Stays empty without --figures, which RunValidate takes as no CSV wanted.
    std::filesystem::path figures;
    validate->add_option("--figures", figures,
                         "Write each level's difficulty figures (CSV, play order) to this file");
#ifdef QUILLORA_LEVELS_PREVIEW
    std::filesystem::path png;
    std::string levelPath = "10Level5/Level1";
    auto* preview = app.add_subcommand(
        "preview", "Draw a level with its waypoints shown and the proof's stroke into a PNG");
    preview->add_option("OUT.png", png, "Picture to write")->required();
    preview->add_option("--level", levelPath, "Template path, e.g. NewLevel/Level12");
    preview->add_option("--content", content, "Content folder")->check(CLI::ExistingDirectory);
#endif
    CLI11_PARSE(app, argc, argv);
    try {
#ifdef QUILLORA_LEVELS_PREVIEW
        // Whatever gets past this test must be validate, since a run without a subcommand already
        // ended at the parse.
        if (preview->parsed()) {
            std::string error;
            int status = levels::RunPreview(content, levelPath, png, error);
            if (status != 0) std::cerr << "quillora-levels: " << error << "\n";
            return status;
        }
#endif
        return levels::RunValidate(content, maxLevel, std::cout, figures);
    } catch (const std::exception& e) {
        std::cerr << "quillora-levels: " << e.what() << "\n";
        return 2;
    }
}
