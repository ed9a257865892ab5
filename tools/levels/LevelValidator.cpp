/*
 * Loads level templates, the point and line prefabs and the pen list, and collects readable
 * messages about what is wrong with them. RunValidate drives the work and calls checkPrefabs
 * first, because that stores the radii the level checks later solve with. A level is checked for
 * structure first, and only one without such errors goes to the solver, which looks for an order
 * of waypoints that wins. The shapes of the levels that pass are then compared in pairs, and the
 * exit status is 0 only if no error was reported.
 */
#include "LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include "entry/GameComponents.h"
#include "level/DrawLines.h"
#include "level/LevelManager.h"
#include "level/SceneLevels.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

namespace levels {

using platform::GameObject;
using platform::Vec2;

namespace {

// A world with nothing attached: templates are instantiated but never ticked, so no game
// behaviour runs; only the readers and the engine's own components do their work.
struct Headless {
    // The world receives the addresses of the other members, so it is declared last: it is built
    // after them and destroyed before them. Each check makes its own Headless, so objects from one
    // template cannot affect the next.
    explicit Headless(const std::filesystem::path& root)
        : resources(root),
          world(platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr}) {}
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources;
    platform::NullAudio audio;
    platform::World world;
};

void registerGameComponents() {
    // Several Validators may be made in one process, also from different threads; the flag lets
    // the registration run once for all of them.
    static std::once_flag once;
    std::call_once(once, [] { game::RegisterComponents(); });
}

std::string message(const std::string& file, const std::string& field, const std::string& what) {
    // The exception is built only for its text and not thrown, so a problem found here is worded
    // like a ContentError raised elsewhere.
    return platform::ContentError(file, field, what).what();
}

// "walls/left" for an object under the template root; "" for the root itself.
std::string pathOf(const GameObject* go, const GameObject* root) {
    std::string p;
    // The path grows from the object upwards: first "left", then "walls/left". The walk also ends
    // at a null parent, so an object outside root gets its path from the top of its own tree.
    for (; go && go != root; go = go->parent()) p = go->name() + (p.empty() ? "" : "/" + p);
    return p;
}

// Visits the object itself before its children, so errors come out in the order of the tree from
// the top down.
void forEachObject(GameObject* go, const std::function<void(GameObject*)>& fn) {
    fn(go);
    for (GameObject* ch : go->children()) forEachObject(ch, fn);
}

// A circle has a single radius, so under uneven scale the larger side counts: a scale of (-2, 1)
// gives 2. The sign is dropped, as mirroring does not change a radius, and z plays no part.
float maxAbs(platform::Vec3 s) {
    return std::max(std::fabs(s.x), std::fabs(s.y));
}

// Every picture a template can show must exist: sprites and the sprite keys of animations, and
// every animated track must reach an object.
void checkPictures(GameObject* root, const std::string& file, const platform::Resources& resources,
                   std::vector<std::string>& errors) {
    forEachObject(root, [&](GameObject* go) {
        std::string at = pathOf(go, root);
        std::string prefix = at.empty() ? "" : at + ".";
        // An empty name and a missing file are reported differently. The prefix is empty for the
        // root, so its fields read "Image.sprite", and those of a child "walls/left.Image.sprite".
        auto need = [&](const std::string& field, const std::string& sprite) {
            if (sprite.empty())
                errors.push_back(message(file, prefix + field, "no picture given"));
            else if (!resources.exists(sprite))
                errors.push_back(message(file, prefix + field,
                                         "no file '" + sprite + "' under the content folder"));
        };
        if (auto* sr = go->GetComponent<platform::SpriteRenderer>())
            need("SpriteRenderer.sprite", sr->sprite);
        if (auto* im = go->GetComponent<platform::Image>()) need("Image.sprite", im->sprite);
        if (auto* an = go->GetComponent<platform::Animator>()) {
            for (const auto& [name, state] : an->states)
                for (size_t t = 0; t < state.tracks.size(); ++t) {
                    const auto& tr = state.tracks[t];
                    std::string field =
                        "Animator.states." + name + ".tracks[" + std::to_string(t) + "]";
                    // An empty target is accepted without a lookup. Other targets are looked up
                    // from the animated object, not from the template root, so the message names
                    // that object.
                    if (!tr.target.empty() && !go->find(tr.target))
                        errors.push_back(message(file, prefix + field + ".target",
                                                 "no object '" + tr.target + "' under " +
                                                     (at.empty() ? "the root" : at)));
                    // Only sprite tracks carry picture paths in the text of their keys; the keys
                    // of other properties are not looked at.
                    if (tr.property == platform::AnimationTrack::Property::Sprite)
                        for (const auto& k : tr.keys) need(field + ".keys", k.text);
                }
        }
    });
}

// An erase layer maps its collider's bounds onto its picture, so the two must agree, and it
// must not turn: the brush would land beside the finger.
void checkEraseLayers(GameObject* root, const std::string& file, std::vector<std::string>& errors) {
    std::vector<DrawLines*> layers;
    root->GetComponentsInChildren(layers, true);
    for (DrawLines* d : layers) {
        GameObject* go = d->gameObject();
        const std::string at = pathOf(go, root) + ".DrawLines";
        auto* sr = go->GetComponent<platform::SpriteRenderer>();
        auto* box = go->GetComponent<platform::BoxCollider2D>();
        // Both missing-part cases go on to the next layer, because the comparison below needs the
        // renderer and the collider.
        if (!sr || sr->sprite.empty()) {
            errors.push_back(
                message(file, at, "an erase layer needs a SpriteRenderer with a picture"));
            continue;
        }
        if (!box) {
            errors.push_back(
                message(file, at, "an erase layer needs a BoxCollider2D over its picture"));
            continue;
        }
        // Both sizes are in the object's local units, so its scale does not matter here. The sizes
        // may differ by up to 0.001, to allow for rounding, but the offset has to be exactly zero.
        if (std::abs(box->size().x - sr->size.x) > 1e-3f ||
            std::abs(box->size().y - sr->size.y) > 1e-3f || box->offset.x != 0 ||
            box->offset.y != 0)
            errors.push_back(message(file, at, "the collider must cover exactly the picture"));
        if (go->rotation() != 0)
            errors.push_back(message(file, at, "an erase layer must not be rotated"));
    }
}

// Evenly spaced points along a polyline, centred on their mean and scaled to unit RMS radius.
std::vector<Vec2> normalisedSamples(const std::vector<Vec2>& line, int count = 64) {
    std::vector<Vec2> out;
    if (line.empty()) return out;
    float total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += Vec2::distance(line[i - 1], line[i]);
    if (line.size() == 1 || total <= 0) {
        out.assign(1, Vec2{0, 0});
        return out;
    }
    size_t seg = 1;
    float segStart = 0;
    for (int k = 0; k < count; ++k) {
        float at = total * static_cast<float>(k) / static_cast<float>(count - 1);
        // seg and segStart only move forward, since the sampled distances rise. The size test
        // keeps seg on the last segment even when rounding puts the final distance slightly past
        // the end; the clamp below then holds the sample at the end point.
        while (seg + 1 < line.size() && segStart + Vec2::distance(line[seg - 1], line[seg]) < at) {
            segStart += Vec2::distance(line[seg - 1], line[seg]);
            ++seg;
        }
        float len = Vec2::distance(line[seg - 1], line[seg]);
        float t = len > 0 ? std::clamp((at - segStart) / len, 0.0f, 1.0f) : 0.0f;
        out.push_back({line[seg - 1].x + (line[seg].x - line[seg - 1].x) * t,
                       line[seg - 1].y + (line[seg].y - line[seg - 1].y) * t});
    }
    Vec2 c{0, 0};
    for (const Vec2& p : out) c = c + p;
    c = {c.x / static_cast<float>(out.size()), c.y / static_cast<float>(out.size())};
    float rms = 0;
    // The squares are summed in the same pass that centres the points, so each is taken after the
    // mean has been subtracted.
    for (Vec2& p : out) {
        p = p - c;
        rms += p.x * p.x + p.y * p.y;
    }
    rms = std::sqrt(rms / static_cast<float>(out.size()));
    if (rms > 0)
        for (Vec2& p : out) p = {p.x / rms, p.y / rms};
    return out;
}

// The mean distance from each point of a to its nearest point of b. It is not symmetric: for a =
// (0,0) and b = (3,4), (6,8), a to b gives 5 but b to a gives (5 + 10) / 2 = 7.5. Neither list may
// be empty: an empty a divides by zero, and an empty b leaves the starting maximum in the sum.
float directedChamfer(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    float sum = 0;
    for (const Vec2& p : a) {
        float best = std::numeric_limits<float>::max();
        for (const Vec2& q : b) best = std::min(best, Vec2::distance(p, q));
        sum += best;
    }
    return sum / static_cast<float>(a.size());
}

// The smallest angle, in degrees, between the two arms that meet at an inner point. Going straight
// on gives 180 and doubling back gives 0, so a small value means a sharp corner. For (0,0), (1,0),
// (1,1) the arms are (-1,0) and (0,1), which gives 90. With fewer than three points the result is
// 180.
float minTurn(const std::vector<Vec2>& line) {
    float best = 180;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        Vec2 u = line[i - 1] - line[i], v = line[i + 1] - line[i];
        float lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
        if (lu <= 0 || lv <= 0) continue;
        // Rounding can push the cosine just outside -1..1, where acos would return NaN. Points
        // that coincide have no direction and were skipped above.
        float c = std::clamp((u.x * v.x + u.y * v.y) / (lu * lv), -1.0f, 1.0f);
        best = std::min(best, std::acos(c) * 180.0f / 3.14159265f);
    }
    return best;
}

// Proper crossings of non-adjacent segments of a polyline.
int selfCrossings(const std::vector<Vec2>& line) {
    // Positive when b lies to the left of the ray from o through a, negative when it lies to the
    // right, and zero when the three are in line.
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    int n = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        for (size_t j = i + 2; j + 1 < line.size(); ++j) {
            Vec2 a = line[i], b = line[i + 1], c = line[j], d = line[j + 1];
            float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c),
                  d4 = cross(a, b, d);
            // Two segments cross when the ends of each lie on opposite sides of the other. A zero
            // means an end lies on the other's line, so mere touching is not counted. The path
            // (0,0), (2,2), (2,0), (0,2) has one crossing, at (1,1).
            n += ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 &&
                 d3 != 0 && d4 != 0;
        }
    return n;
}

// The gap between a circle and an axis-aligned box (negative when they overlap).
float gapToBox(Vec2 p, float radius, const level::WallBox& w) {
    // Inside the box's extent an axis adds nothing. For a box at the origin with half extents (1,
    // 2) and a circle of radius 0.5 at (4, 0), dx is 3 and dy is 0, so the gap is 2.5. With the
    // centre inside the box the result is minus the radius, however deep it lies.
    float dx = std::max(0.0f, std::fabs(p.x - w.center.x) - w.halfExtents.x);
    float dy = std::max(0.0f, std::fabs(p.y - w.center.y) - w.halfExtents.y);
    return std::hypot(dx, dy) - radius;
}

}  // namespace

// Compares two shapes regardless of position, size or a left-right mirror image; 0 means the same
// shape. The two one-way distances are averaged so that swapping a and b changes nothing. If
// either line is empty the result is also 0, which a caller would read as identical.
float ShapeDistance(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    std::vector<Vec2> sa = normalisedSamples(a), sb = normalisedSamples(b);
    if (sa.empty() || sb.empty()) return 0;
    // The samples are centred on their mean, so negating x mirrors the shape in place.
    std::vector<Vec2> mirrored = sb;
    for (Vec2& p : mirrored) p.x = -p.x;
    auto sym = [&](const std::vector<Vec2>& other) {
        return 0.5f * (directedChamfer(sa, other) + directedChamfer(other, sa));
    };
    return std::min(sym(sb), sym(mirrored));
}

// The first eleven numbers exist in six sets, and later numbers in one folder. For maxLevel 12
// that makes 6 * 11 + 1 = 67 paths; for maxLevel 3 it makes 18, with none from NewLevel.
std::vector<std::string> LevelPaths(int maxLevel) {
    std::vector<std::string> paths;
    for (const char* set : {"10Level0", "10Level1", "10Level2", "10Level3", "10Level4", "10Level5"})
        for (int n = 1; n <= std::min(11, maxLevel); ++n)
            paths.push_back(std::string(set) + "/Level" + std::to_string(n));
    for (int n = 12; n <= maxLevel; ++n) paths.push_back("NewLevel/Level" + std::to_string(n));
    return paths;
}

// Registration happens here so that it is done before any check instantiates a template.
Validator::Validator(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {
    registerGameComponents();
}

// Besides collecting errors, this stores waypointRadius_ and edgeRadius_ for the level checks, so
// it has to run before them on the same Validator. A prefab without the collider in question
// leaves that radius as it was.
std::vector<std::string> Validator::checkPrefabs() {
    std::vector<std::string> errors;
    Headless h(root_);
    // A prefab that fails to load adds its error and gives null, which skips its own checks but
    // not those of the other prefab.
    auto load = [&](const char* path) -> GameObject* {
        try {
            auto prefab = h.resources.LoadPrefab(path);
            GameObject* go = h.world.Instantiate(*prefab);
            checkPictures(go, prefab->file, h.resources, errors);
            return go;
        } catch (const std::exception& e) {
            errors.push_back(e.what());
            return nullptr;
        }
    };
    const std::string pointFile = h.resources.resolve("templates/Prefabs/Point.json").string();
    if (GameObject* p = load("Prefabs/Point")) {
        if (!p->GetComponent<Point>()) errors.push_back(message(pointFile, "", "no Point"));
        auto* sr = p->GetComponent<platform::SpriteRenderer>();
        if (!sr)
            errors.push_back(message(pointFile, "", "no SpriteRenderer"));
        else if (sr->enabled())
            errors.push_back(message(pointFile, "SpriteRenderer.enabled",
                                     "a waypoint stays hidden until a hint: expected false"));
        auto* an = p->GetComponent<platform::Animator>();
        if (!an || !an->HasState("PointAnimation"))
            errors.push_back(message(pointFile, "Animator", "no state \"PointAnimation\""));
        if (auto* c = p->GetComponent<platform::CircleCollider2D>())
            waypointRadius_ = c->radius() * maxAbs(p->localScale());
        else
            errors.push_back(message(pointFile, "", "no CircleCollider2D"));
    }
    const std::string lineFile = h.resources.resolve("templates/Prefabs/Line.json").string();
    if (GameObject* l = load("Prefabs/Line")) {
        if (l->tag != "line")
            errors.push_back(
                message(lineFile, "tag", "expected \"line\", found \"" + l->tag + "\""));
        auto* lr = l->GetComponent<platform::LineRenderer>();
        if (!lr || lr->positionCount() != 2)
            errors.push_back(
                message(lineFile, "LineRenderer", "expected one with positionCount 2"));
        if (!l->GetComponent<platform::Rigidbody2D>())
            errors.push_back(
                message(lineFile, "", "no Rigidbody2D: the stroke would meet nothing"));
        if (auto* e = l->GetComponent<platform::EdgeCollider2D>())
            edgeRadius_ = e->edgeRadius;
        else
            errors.push_back(message(lineFile, "", "no EdgeCollider2D"));
    }
    return errors;
}

// Structural checks come first and mostly add up, so one run shows as many problems as it can. An
// early return happens where the later code would have nothing to work on. The solver part at the
// end needs the radii stored by checkPrefabs.
LevelResult Validator::checkLevel(const std::string& resourcePath) {
    LevelResult r;
    r.path = resourcePath;
    Headless h(root_);
    auto& errors = r.errors;
    platform::PrefabRef prefab;
    GameObject* root = nullptr;
    try {
        // A missing template gives null and gets its own message, while one that exists but cannot
        // be read throws.
        prefab = h.resources.TryLoadPrefab(resourcePath);
        if (!prefab) {
            errors.push_back(
                message(h.resources.resolve("templates/" + resourcePath + ".json").string(), "",
                        "missing: the game would load no level here"));
            return r;
        }
        root = h.world.Instantiate(*prefab);
    } catch (const std::exception& e) {
        errors.push_back(e.what());
        return r;
    }
    const std::string& file = prefab->file;
    auto fail = [&](const std::string& field, const std::string& what) {
        errors.push_back(message(file, field, what));
    };
    checkPictures(root, file, h.resources, errors);
    checkEraseLayers(root, file, errors);

    std::vector<LevelManager*> managers;
    root->GetComponentsInChildren(managers, true);
    if (managers.size() != 1) {
        fail("", "expected exactly one LevelManager, found " + std::to_string(managers.size()));
        // With several managers the first is still examined, to report more problems at once; the
        // error already added prevents solving.
        if (managers.empty()) return r;
    }
    LevelManager& lm = *managers.front();
    const std::string lmAt = pathOf(lm.gameObject(), root);
    const std::string at = (lmAt.empty() ? "" : lmAt + ".") + "LevelManager.";

    if (!lm.hint) {
        fail(at + "hint", "missing");
        return r;
    }
    r.waypoints = static_cast<int>(lm.hint->children().size());
    if (r.waypoints == 0) {
        // The slash matters: "/Level1" matches the first level of any set, but not Level11.
        bool tutorial = resourcePath.ends_with("/Level1") || resourcePath.ends_with("/Level2");
        fail(at + "hint", tutorial ? "no waypoints: the tutorial hand has nowhere to go"
                                   : "no waypoints: any stroke would win");
    }
    if (!lm.hintInstan) fail(at + "hintInstan", "missing");
    if (!lm.iconSuccess) fail(at + "iconSuccess", "missing");

    // The names follow the order of listWall, which the index-based checks below rely on: 0 and 1
    // are the upright bars, 2 and 3 the level ones.
    static const char* kWallNames[] = {"left", "right", "bottom", "top"};
    std::array<Vec2, 4> wallSizes{};
    std::array<Vec2, 4> wallOffsets{};
    std::array<platform::BoxCollider2D*, 4> boxes{};
    if (lm.listWall.size() != 4) {
        fail(at + "listWall", "expected 4 walls (left, right, bottom, top), found " +
                                  std::to_string(lm.listWall.size()));
    } else {
        for (size_t i = 0; i < 4; ++i) {
            std::string field = at + "listWall[" + std::to_string(i) + "]";
            GameObject* w = lm.listWall[i].get();
            if (!w) {
                fail(field, "missing");
                continue;
            }
            if (!w->GetComponent<Wall>())
                fail(field, "the " + std::string(kWallNames[i]) + " wall has no Wall behaviour");
            boxes[i] = w->GetComponent<platform::BoxCollider2D>();
            if (!boxes[i]) {
                fail(field, "the " + std::string(kWallNames[i]) + " wall has no BoxCollider2D");
                continue;
            }
            Vec2 s = boxes[i]->size();
            // Only x of the left/right walls and y of the bottom/top walls is set at level
            // start, so the bars must run across the other axis.
            bool upright = i < 2;
            // A square fails either way: a size of (1, 1) is neither upright nor level.
            if (upright ? s.y <= s.x : s.x <= s.y)
                fail(field, std::string("the ") + kWallNames[i] + " wall must be a long " +
                                (upright ? "upright" : "level") + " bar");
        }
    }

    if (!lm.levelAnimation) {
        if (!lm.first) fail(at + "first", "a picture level needs its first picture");
        if (!lm.success) fail(at + "success", "a picture level needs its success picture");
    } else if (!lm.anim) {
        fail(at + "anim", "an animation level needs an Animator");
    } else {
        for (const char* state : {"Win", "WinAnimation"})
            if (!lm.anim->HasState(state))
                fail(at + "anim", std::string("no state \"") + state + "\"");
    }
    // Everything below uses hintInstan, the four walls and their colliders without testing them
    // for null, and this return is what makes that valid.
    if (!errors.empty() || r.waypoints == 0) return r;

    // The picture serves as the level's identity when RunValidate looks for repeats. A picture
    // level uses its first picture, and an animation level the first direct child with a renderer.
    // If neither gives a name, the path stands in, so unrelated levels do not fall together.
    if (!lm.levelAnimation && lm.first) {
        if (auto* sr = lm.first->GetComponent<platform::SpriteRenderer>()) r.picture = sr->sprite;
    } else if (lm.anim) {
        for (GameObject* part : lm.anim->gameObject()->children())
            if (auto* sr = part->GetComponent<platform::SpriteRenderer>()) {
                r.picture = sr->sprite;
                break;
            }
    }
    if (r.picture.empty()) r.picture = resourcePath;

    // World positions, wall sizes and radii all depend on the root's scale, so each pass works
    // them out afresh. A level has to be solvable at every scale in the list.
    for (float scale : kLevelScales) {
        root->setLocalScale({scale, scale, 1});
        std::vector<Vec2> waypoints;
        for (GameObject* c : lm.hint->children()) waypoints.push_back(c->position().xy());
        for (size_t i = 0; i < 4; ++i) {
            // Sizes use the absolute scale, as a mirrored wall is still as thick, but offsets keep
            // the sign, because mirroring moves them to the other side. At scale -2, a size of 1
            // becomes 2 and an offset of 0.5 becomes -1.
            platform::Vec3 ls = lm.listWall[i]->lossyScale();
            wallSizes[i] = {boxes[i]->size().x * std::fabs(ls.x),
                            boxes[i]->size().y * std::fabs(ls.y)};
            wallOffsets[i] = {boxes[i]->offset.x * ls.x, boxes[i]->offset.y * ls.y};
        }
        level::SolveOptions options;
        options.waypointRadius = waypointRadius_ * maxAbs(lm.hintInstan->lossyScale());
        options.edgeRadius = edgeRadius_;
        // The bars' positions in the template are not read: the walls are placed from the
        // waypoints and lm.distance, and the collider offsets are added afterwards.
        options.walls = level::PlaceWalls(waypoints, wallSizes, lm.distance);
        for (size_t i = 0; i < 4; ++i)
            options.walls[i].center = options.walls[i].center + wallOffsets[i];
        LevelProof proof{scale, level::Solve(waypoints, options)};
        // The shape and the figures are taken at one scale only, so that levels can be compared
        // with each other and solutionLength is not added up twice.
        if (scale == 1.0f) {
            r.shape = waypoints;
            // The waypoints in the order of the solution. If none was found the line is empty, and
            // the figures become 180 degrees, no crossings and no length.
            std::vector<Vec2> line;
            for (int i : proof.solution.order) line.push_back(waypoints[static_cast<size_t>(i)]);
            r.figures.minTurnDegrees = minTurn(line);
            r.figures.crossings = selfCrossings(line);
            for (size_t i = 1; i < line.size(); ++i)
                r.figures.solutionLength += Vec2::distance(line[i - 1], line[i]);
            float clearance = std::numeric_limits<float>::max();
            for (const Vec2& p : waypoints)
                for (const auto& w : options.walls)
                    clearance = std::min(clearance, gapToBox(p, options.waypointRadius, w));
            r.figures.wallClearance = options.walls.empty() ? 0 : clearance;
        }
        // A stated problem and a search without success are told apart: the first explains itself,
        // while the second also reports how many orders were tried.
        if (!proof.solution.problem.empty()) {
            std::ostringstream s;
            s << proof.solution.problem << " at scale " << scale << ": no stroke can win";
            fail(at + "hint", s.str());
        } else if (proof.solution.order.empty()) {
            std::ostringstream s;
            s << "no stroke through the " << waypoints.size() << " waypoints wins at scale "
              << scale << " (" << proof.solution.ordersTried
              << " orders tried): a waypoint lies within reach of a wall";
            fail(at + "hint", s.str());
        }
        // Failed proofs are kept as well. The move comes last because proof is read up to this
        // point.
        r.proofs.push_back(std::move(proof));
    }
    return r;
}

// count may be null. It is written only once the list of pens has been found, so on the early
// returns the caller's value stays as it was.
std::vector<std::string> Validator::checkPens(int* count) {
    std::vector<std::string> errors;
    platform::Resources res(root_);
    const std::string file = res.resolve("pens/pens.json").string();
    nlohmann::json doc;
    try {
        doc = res.LoadJson("pens/pens.json");
    } catch (const std::exception& e) {
        errors.push_back(e.what());
        return errors;
    }
    auto fail = [&](const std::string& field, const std::string& what) {
        errors.push_back(message(file, field, what));
    };
    if (!doc.is_object() || !doc.contains("pens") || !doc["pens"].is_array()) {
        fail("pens", "expected a list of pens");
        return errors;
    }
    const auto& pens = doc["pens"];
    if (count) *count = static_cast<int>(pens.size());
    if (pens.size() < 8)
        fail("pens", "the shop needs at least 8 pens, found " + std::to_string(pens.size()));
    // A gradient's keys: [position, value], positions rising from 0 to 1.
    auto keys = [&](const nlohmann::json& list, const std::string& field,
                    const std::function<bool(const nlohmann::json&)>& valueOk) {
        if (!list.is_array() || list.empty()) {
            fail(field, "expected a list of [position, value] keys");
            return;
        }
        // Starting below 0 lets the first key pass the comparison. Equal neighbours are allowed:
        // 0, 0.5, 0.5, 1 passes, while 0, 0.7, 0.4, 1 fails at index 2.
        float last = -1;
        for (size_t k = 0; k < list.size(); ++k) {
            const auto& key = list[k];
            std::string kf = field + "[" + std::to_string(k) + "]";
            if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !valueOk(key[1])) {
                fail(kf, "expected [position, value]");
                // Stops at the first malformed key, since the test of both ends below reads a
                // number from the first and last pair.
                return;
            }
            float pos = key[0].get<float>();
            if (pos < last || pos < 0 || pos > 1) fail(kf, "positions must rise within 0..1");
            last = pos;
        }
        // A single key cannot be at both 0 and 1, so a valid list has at least two.
        if (list.front()[0].get<float>() != 0 || list.back()[0].get<float>() != 1)
            fail(field, "keys must start at 0 and end at 1");
    };
    for (size_t i = 0; i < pens.size(); ++i) {
        const auto& p = pens[i];
        std::string at = "pens[" + std::to_string(i) + "]";
        if (!p.is_object()) {
            fail(at, "expected an object");
            continue;
        }
        if (!p.contains("sprPen") || !p["sprPen"].is_string())
            fail(at + ".sprPen", "expected a picture path");
        else if (!res.exists(p["sprPen"].get<std::string>()))
            fail(at + ".sprPen",
                 "no file '" + p["sprPen"].get<std::string>() + "' under the content folder");
        if (!p.contains("color") || !p["color"].is_object()) {
            fail(at + ".color", "expected a gradient {colors, alphas}");
            continue;
        }
        // A missing "colors" becomes a JSON null, which keys reports as not being a list. "alphas"
        // is optional and is checked only when present.
        keys(p["color"].value("colors", nlohmann::json()), at + ".color.colors",
             [](const nlohmann::json& v) {
                 platform::Color c;
                 return v.is_string() && platform::parseColor(v.get<std::string>(), c);
             });
        if (p["color"].contains("alphas"))
            keys(p["color"]["alphas"], at + ".color.alphas", [](const nlohmann::json& v) {
                return v.is_number() && v.get<float>() >= 0 && v.get<float>() <= 1;
            });
    }
    return errors;
}

namespace {

// Gives the waypoint indices separated by spaces, such as "0 2 1"; an empty order gives an empty
// string.
std::string orderText(const std::vector<int>& order) {
    std::string s;
    for (int i : order) {
        if (!s.empty()) s += ' ';
        s += std::to_string(i);
    }
    return s;
}

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000". Having its own stream
// keeps it independent of the precision set on the report.
std::string scaleText(float s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

}  // namespace

// Counts up from 1 and stops at the first number without a file: with Level1, Level2 and Level4
// present, only the first two are returned.
std::vector<std::string> SceneLevelPaths(const std::filesystem::path& contentRoot) {
    std::vector<std::string> out;
    for (int n = 1;; ++n) {
        std::string path = "SceneLevels/Level" + std::to_string(n);
        if (!std::filesystem::exists(contentRoot / "templates" / (path + ".json"))) break;
        out.push_back(path);
    }
    return out;
}

// Checks a level judged by a checker and its stars instead of a LevelManager. Forbidden areas take
// the role of the walls, at the places the scene gives them, and there is one proof instead of one
// per scale. The stroke's edge radius comes from checkPrefabs, while the star radius is read from
// the scene.
LevelResult Validator::checkSceneLevel(const std::string& resourcePath) {
    LevelResult r;
    r.path = resourcePath;
    Headless h(root_);
    platform::PrefabRef prefab;
    GameObject* root = nullptr;
    try {
        prefab = h.resources.LoadPrefab(resourcePath);
        root = h.world.Instantiate(*prefab);
    } catch (const std::exception& e) {
        r.errors.push_back(e.what());
        return r;
    }
    const std::string& file = prefab->file;
    checkPictures(root, file, h.resources, r.errors);
    checkEraseLayers(root, file, r.errors);
    std::vector<checker*> judges;
    root->GetComponentsInChildren(judges, true);
    // The name is checked along with the count, so a checker on an object with another name is
    // refused too.
    if (judges.size() != 1 || judges[0]->gameObject()->name() != "checker") {
        r.errors.push_back(
            message(file, "", "expected one checker on an object named \"checker\""));
        return r;
    }
    checker& judge = *judges[0];
    std::vector<onlineornot*> stars;
    root->GetComponentsInChildren(stars, true);
    std::vector<wrongdrawing*> forbidden;
    root->GetComponentsInChildren(forbidden, true);
    r.waypoints = static_cast<int>(stars.size());
    const std::string at = pathOf(judge.gameObject(), root) + ".checker.totalpoint";
    // The checker's own total must equal the number of stars found: with a total of 5 and only 4
    // stars, the message says that no stroke could win.
    if (judge.totalpoint != r.waypoints)
        r.errors.push_back(message(file, at,
                                   "counts " + std::to_string(judge.totalpoint) +
                                       " but the scene has " + std::to_string(r.waypoints) +
                                       " stars: no stroke could win"));
    if (r.waypoints == 0) r.errors.push_back(message(file, at, "no stars: nothing to trace"));
    auto* hints = judge.GetComponent<hint>();
    // Only the number of hint points is compared, not where they are.
    if (!hints || static_cast<int>(hints->points.size()) != r.waypoints)
        r.errors.push_back(message(file, "checker.hint.points", "the hint must show every star"));
    if (!r.errors.empty()) return r;

    h.world.Tick();  // colliders take their world placement
    std::vector<Vec2> pts;
    level::SolveOptions options;
    options.edgeRadius = edgeRadius_;
    for (auto* s : stars) {
        pts.push_back(s->gameObject()->position().xy());
        auto* c = s->GetComponent<platform::CircleCollider2D>();
        if (!c) {
            r.errors.push_back(
                message(file, pathOf(s->gameObject(), root), "a star needs a CircleCollider2D"));
            return r;
        }
        // The bounds of a circle are as wide as its diameter, so half the width is the radius in
        // world units.
        options.waypointRadius = c->bounds().size().x / 2;
    }
    for (auto* f : forbidden) {
        auto* box = f->GetComponent<platform::BoxCollider2D>();
        if (!box) {
            r.errors.push_back(message(file, pathOf(f->gameObject(), root),
                                       "a forbidden area needs a BoxCollider2D"));
            return r;
        }
        platform::Bounds b = box->bounds();
        // A wall is stored as centre and half extents, so a 2 by 1 area becomes (1, 0.5).
        options.walls.push_back({b.center(), b.size() * 0.5f});
    }
    LevelProof proof;
    proof.solution = level::Solve(pts, options);
    if (proof.solution.order.empty())
        r.errors.push_back(
            message(file, "", "no stroke touches every star and keeps off every forbidden area"));
    r.proofs.push_back(proof);
    return r;
}

// Writes a report to out and returns 0 only if errorCount stayed at zero. failed counts templates,
// while errorCount counts messages: a template with three errors adds 1 to the first and 3 to the
// second. Errors from prefabs, pens, similar shapes and the figures file raise only errorCount.
int RunValidate(const std::filesystem::path& contentRoot, int maxLevel, std::ostream& out,
                const std::filesystem::path& figuresCsv) {
    Validator v(contentRoot);
    int errorCount = 0, failed = 0, ok = 0;
    auto report = [&](const std::vector<std::string>& errors) {
        for (const auto& e : errors) out << "  error: " << e << "\n";
        errorCount += static_cast<int>(errors.size());
    };

    // Has to precede the level checks, which use the radii read here.
    auto prefabErrors = v.checkPrefabs();
    if (prefabErrors.empty())
        out << "ok Prefabs/Point, Prefabs/Line (waypoint radius " << v.waypointRadius()
            << ", stroke edge radius " << v.edgeRadius() << ")\n";
    else
        out << "FAIL Prefabs/Point, Prefabs/Line\n";
    report(prefabErrors);

    // The levels a player meets, by picture: the same picture in several first-eleven sets is
    // one level; distinct pictures must have distinct shapes.
    std::map<std::string, LevelResult> byPicture;
    // The map sorts by picture name, so this list keeps the order in which pictures were first
    // seen; the pairs are compared and reported in that order.
    std::vector<std::string> pictureOrder;
    std::vector<std::pair<int, const LevelResult*>> played;
    std::vector<LevelResult> kept;
    // played stores pointers into kept. Reserving room for every path up front keeps the vector
    // from moving its elements, which would leave those pointers dangling.
    kept.reserve(LevelPaths(maxLevel).size());
    for (const auto& path : LevelPaths(maxLevel)) {
        kept.push_back(v.checkLevel(path));
        const LevelResult& r = kept.back();
        if (r.ok() && !byPicture.count(r.picture)) {
            byPicture.emplace(r.picture, r);
            pictureOrder.push_back(r.picture);
        }
        // These two folders together give each level number once: 1 to 11 from the set, the rest
        // from NewLevel.
        if (r.ok() && (path.starts_with("10Level5/") || path.starts_with("NewLevel/")))
            played.emplace_back(std::stoi(path.substr(path.rfind("Level") + 5)), &r);
        if (!r.ok()) {
            ++failed;
            out << "FAIL " << path << "\n";
            report(r.errors);
            continue;
        }
        ++ok;
        out << "ok " << path << " (" << r.waypoints << " waypoints)\n";
        // One line when both scales agree on the order, else one per scale.
        bool same = std::all_of(r.proofs.begin(), r.proofs.end(), [&](const LevelProof& p) {
            return p.solution.order == r.proofs.front().solution.order;
        });
        for (const auto& p : r.proofs) {
            out << "  order " << orderText(p.solution.order) << " ("
                << level::SolveMethodName(p.solution.method) << ") at scale ";
            // When all orders agree, the first pass lists every scale on one line, joined by
            // "and", and the loop ends there.
            if (same) {
                for (size_t i = 0; i < r.proofs.size(); ++i)
                    out << (i ? " and " : "") << scaleText(r.proofs[i].scale);
                out << "\n";
                break;
            }
            out << scaleText(p.scale) << "\n";
        }
    }

    for (const auto& path : SceneLevelPaths(contentRoot)) {
        LevelResult r = v.checkSceneLevel(path);
        if (!r.ok()) {
            ++failed;
            out << "FAIL " << path << "\n";
            report(r.errors);
            continue;
        }
        ++ok;
        out << "ok " << path << " (" << r.waypoints << " stars), order "
            << orderText(r.proofs.front().solution.order) << "\n";
    }

    int duplicates = 0;
    float closest = std::numeric_limits<float>::max();
    std::string closestPair;
    // Each pair is compared once: four pictures make six comparisons.
    for (size_t i = 0; i < pictureOrder.size(); ++i)
        for (size_t j = i + 1; j < pictureOrder.size(); ++j) {
            const LevelResult& a = byPicture.at(pictureOrder[i]);
            const LevelResult& b = byPicture.at(pictureOrder[j]);
            float d = ShapeDistance(a.shape, b.shape);
            // The closest pair is tracked even when it is far above the limit, so the summary
            // shows how much room is left.
            if (d < closest) {
                closest = d;
                closestPair = a.path + " and " + b.path;
            }
            if (d < kNearDuplicateDistance) {
                ++duplicates;
                std::ostringstream s;
                s << "near-duplicate shapes: " << a.path << " (" << a.picture << ") and " << b.path
                  << " (" << b.picture << "), distance " << std::setprecision(3) << d << " < "
                  << kNearDuplicateDistance;
                // Going through report makes a near-duplicate count as an error, so the run fails
                // although both levels passed on their own.
                report({s.str()});
            }
        }
    if (!pictureOrder.empty())
        out << (duplicates ? "FAIL" : "ok") << " shapes: " << pictureOrder.size()
            << " distinct levels, closest pair " << closestPair << " at distance "
            << std::setprecision(3) << closest << " (near-duplicate below "
            << kNearDuplicateDistance << ")\n";

    // The figures are written only if a path was given, and only for levels that passed, since
    // failed ones never enter played.
    if (!figuresCsv.empty()) {
        std::sort(played.begin(), played.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::ofstream csv(figuresCsv);
        csv << "level,template,picture,waypoints,min_turn_deg,wall_clearance,solution_length,"
               "crossings,"
               "order\n";
        for (const auto& [n, r] : played) {
            const char* method = r->proofs.empty()
                                     ? "none"
                                     : level::SolveMethodName(r->proofs.front().solution.method);
            csv << n << "," << r->path << "," << r->picture << "," << r->waypoints << ","
                << std::fixed << std::setprecision(1) << r->figures.minTurnDegrees << ","
                << std::setprecision(3) << r->figures.wallClearance << ","
                << r->figures.solutionLength << "," << r->figures.crossings << "," << method
                << "\n";
            csv.unsetf(std::ios::fixed);
        }
        // One test at the end also covers a file that could not be opened, because writes to a
        // failed stream do nothing.
        if (!csv) report({figuresCsv.string() + ": cannot write the figures"});
    }

    int penCount = 0;
    auto penErrors = v.checkPens(&penCount);
    if (penErrors.empty())
        out << "ok pens/pens.json (" << penCount << " pens)\n";
    else
        out << "FAIL pens/pens.json\n";
    report(penErrors);

    // The total covers level and scene templates; the prefabs and the pen list add to the errors
    // but not to the templates.
    out << "summary: " << ok + failed << " level templates, " << ok << " ok, " << failed
        << " failed; " << errorCount << (errorCount == 1 ? " error" : " errors") << "\n";
    return errorCount == 0 ? 0 : 1;
}

}  // namespace levels
