#pragma once
// Checks the content the play scene loads: every level template the game can ask for, the
// waypoint and stroke templates, and the pen catalogue; and proves each level winnable with one
// stroke at both level scales. Errors read "FILE: FIELD: problem".
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "level/LevelSolver.h"

namespace levels {

// The two scales the game gives a level template (GameManager.ratioScale).
inline constexpr float kLevelScales[] = {1.0f, 0.9f};
inline constexpr int kDefaultMaxLevel = 40;

// Every template path the game can load up to maxLevel: 10Level0/Level1..11,
// 10Level5/Level1..11, NewLevel/Level12..maxLevel.
std::vector<std::string> LevelPaths(int maxLevel);
// The scene levels present in the content: SceneLevels/Level1..N, without gaps.
std::vector<std::string> SceneLevelPaths(const std::filesystem::path& contentRoot);

struct LevelProof {
    float scale = 1;
    level::Solution solution;
};

struct LevelResult {
    std::string path;
    int waypoints = 0;
    std::vector<LevelProof> proofs;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

class Validator {
  public:
    explicit Validator(std::filesystem::path contentRoot);

    // The waypoint and stroke templates; their collider sizes are the geometry of the proof,
    // so run this before checkLevel (until then the defaults 0.3 and 0.05 apply).
    std::vector<std::string> checkPrefabs();
    LevelResult checkLevel(const std::string& resourcePath);
    // A scene level of the night-sky chain ("SceneLevels/Level3"): its judge counts exactly its
    // stars, and some stroke touches every star and no forbidden area.
    LevelResult checkSceneLevel(const std::string& resourcePath);
    // Returns the errors; `count` receives the number of pens read.
    std::vector<std::string> checkPens(int* count = nullptr);

    float waypointRadius() const { return waypointRadius_; }
    float edgeRadius() const { return edgeRadius_; }

  private:
    std::filesystem::path root_;
    float waypointRadius_ = 0.3f;
    float edgeRadius_ = 0.05f;
};

// The whole run of `quillora-levels validate`: one line per level, then a summary. Returns the
// process exit status (0 only when there is no error at all).
int RunValidate(const std::filesystem::path& contentRoot, int maxLevel, std::ostream& out);

}  // namespace levels
