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
inline constexpr int kDefaultMaxLevel = 120;

// Every template path the game can load up to maxLevel: 10Level0..5/Level1..11 (one set per
// value of the remote first_10_level), NewLevel/Level12..maxLevel.
std::vector<std::string> LevelPaths(int maxLevel);
// The scene levels present in the content: SceneLevels/Level1..N, without gaps.
std::vector<std::string> SceneLevelPaths(const std::filesystem::path& contentRoot);

struct LevelProof {
    float scale = 1;
    level::Solution solution;
};

// How hard a level is to draw, measured on the winning order at scale 1.
struct LevelFigures {
    float minTurnDegrees = 180;  // the sharpest corner of the stroke (180 = straight on)
    float wallClearance = 0;     // the least gap between a waypoint's circle and a wall
    float solutionLength = 0;    // the stroke's length, world units
    int crossings = 0;           // times the stroke crosses itself: an order to think out
};

// Two waypoint shapes compared as drawn lines: each polyline (in its own order) is resampled to
// evenly spaced points, moved to its centroid and scaled to unit RMS radius; the distance is the
// mean of both directed nearest-point distances (a symmetric chamfer distance), the smaller of
// the shape as it is and mirrored left to right. 0 for the same shape at any place and size.
float ShapeDistance(const std::vector<platform::Vec2>& a, const std::vector<platform::Vec2>& b);
// Below this two levels count as the same shape. Chosen on the shipped levels: two half-circle
// bowls (0.04) and two domed roofs of nearly one outline (0.04-0.05) lie below it; the barn's and
// the lighthouse's roofs, alike in kind but not in proportion, lie just above (0.071).
inline constexpr float kNearDuplicateDistance = 0.07f;

struct LevelResult {
    std::string path;
    std::string picture;  // the start picture (or first animated part): a level's identity
    int waypoints = 0;
    std::vector<platform::Vec2> shape;  // the waypoints at scale 1, authored order
    LevelFigures figures;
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
// `figuresCsv`, when not empty, receives one row of difficulty figures per level in play order.
int RunValidate(const std::filesystem::path& contentRoot, int maxLevel, std::ostream& out,
                const std::filesystem::path& figuresCsv = {});

}  // namespace levels
