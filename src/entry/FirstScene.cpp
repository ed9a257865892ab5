/*
 * Builds the start-up scene and reads the pen catalogue it depends on. BuildFirstScene makes the
 * app object, the service objects and a canvas with the splash screen; Start registers it as the
 * scene "Splash". LoadPens turns pens/pens.json into BasePen values, checking fields as it reads
 * them and throwing ContentError at the first that fails, so a caller gets the whole catalogue or
 * none of it. CheckRequiredContent runs the same load to turn such an error into a line of text.
 */
#include "entry/FirstScene.h"

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "app/Splash.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/ui/UI.h"
#include "services/FacebookEventManager.h"
#include "services/FireBaseController.h"
#include "services/Notifications.h"
#include "services/RemoteConfigControl.h"

using platform::GameObject;

namespace {

// Gives the clip an object of its own under parent. The loop flag also decides playOnAwake:
// looping music starts by itself, while a one-shot effect stays silent until something plays it.
platform::AudioSource* sound(GameObject* parent, const char* name, const char* clip, bool loop) {
    GameObject* go = parent->world().CreateGameObject(name, parent);
    auto* src = go->AddComponent<platform::AudioSource>();
    src->clip = clip;
    src->loop = loop;
    src->playOnAwake = loop;
    return src;
}

}  // namespace

namespace game {

int kMaxLevel = 120;

std::vector<BasePen> LoadPens(platform::Resources& res) {
    const std::string file = res.resolve("pens/pens.json").string();
    auto doc = res.LoadJson("pens/pens.json");
    // Throws, so the code after a failed check can rely on what was checked. The field text is a
    // path into the file, such as pens[2].color.alphas[0][1].
    auto bad = [&](const std::string& field, const std::string& problem) {
        throw platform::ContentError(file, field, problem);
    };
    if (!doc.is_object() || !doc.contains("pens") || !doc["pens"].is_array())
        bad("pens", "expected a list of pens");
    const auto& list = doc["pens"];
    if (list.empty()) bad("pens", "the catalogue needs at least one pen");
    if (list.size() > kMaxPens) bad("pens", "more than " + std::to_string(kMaxPens) + " pens");
    // Reads a number within lo..hi or reports the field. The result passes through float, which
    // holds whole numbers exactly up to 16777216, so an id or price within the 1e6 limit survives;
    // raise that limit with care. The callers' int casts drop fractions: a price of 250.7 becomes
    // 250.
    auto number = [&](const nlohmann::json& j, const std::string& field, double lo, double hi) {
        double v = 0;
        if (!platform::jsonNumberIn(j, lo, hi, v))
            bad(field, "expected a number from " + std::to_string(static_cast<int>(lo)) + " to " +
                           std::to_string(static_cast<int>(hi)));
        return static_cast<float>(v);
    };
    std::vector<BasePen> pens;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& p = list[i];
        std::string where = "pens[" + std::to_string(i) + "]";
        if (!p.is_object()) bad(where, "expected an object");
        BasePen pen;
        // The id defaults to the position in the list, so the third pen without an idPen gets 2.
        // The stroke looks the selected pen up by position, not by this id, so reordering the file
        // changes which pen a stored choice draws with.
        pen.idPen = static_cast<int>(i);
        if (p.contains("idPen"))
            pen.idPen = static_cast<int>(number(p["idPen"], where + ".idPen", 0, 1e6));
        if (p.contains("price"))
            pen.price = static_cast<int>(number(p["price"], where + ".price", 0, 1e6));
        if (p.contains("unlock")) {
            if (!p["unlock"].is_boolean()) bad(where + ".unlock", "expected true or false");
            pen.unlock = p["unlock"].get<bool>();
        }
        // Checked before value() below, which would throw the JSON library's own type error,
        // without the file and field, for a name that is not text. A missing key is allowed and
        // gives an empty text.
        for (const char* key : {"name", "sprPen"})
            if (p.contains(key) && !p[key].is_string()) bad(where + "." + key, "expected a text");
        pen.name = p.value("name", std::string{});
        pen.sprPen = p.value("sprPen", std::string{});
        if (!p.contains("color") || !p["color"].is_object())
            bad(where + ".color", "expected a gradient {colors, alphas}");
        const auto& color = p["color"];
        // Emptied first so the gradient holds just the file's keys, and so the test for missing
        // alphas further down sees an empty list.
        pen.color.colorKeys.clear();
        pen.color.alphaKeys.clear();
        // Keys are [position, value] with positions rising within 0..1.
        auto keys = [&](const char* name, auto&& add) {
            std::string field = where + ".color." + name;
            // An absent list is left to the caller: colors is required just before its call, and
            // missing alphas get a default. A list that is present but empty is an error.
            if (!color.contains(name)) return;
            const auto& ks = color[name];
            if (!ks.is_array() || ks.empty()) bad(field, "expected a list of [position, value]");
            float last = 0;
            for (size_t k = 0; k < ks.size(); ++k) {
                std::string kf = field + "[" + std::to_string(k) + "]";
                if (!ks[k].is_array() || ks[k].size() != 2) bad(kf, "expected [position, value]");
                float pos = number(ks[k][0], kf + "[0]", 0, 1);
                // Equal positions pass, which permits a hard step: 0, 0.5, 0.5, 1 is accepted,
                // while 0.6 followed by 0.4 is refused.
                if (pos < last) bad(kf, "positions must rise");
                last = pos;
                // The walk over the list is shared; add parses the value, a colour text or an
                // alpha, and appends it to the matching key list.
                add(pos, ks[k][1], kf + "[1]");
            }
        };
        if (!color.contains("colors")) bad(where + ".color.colors", "missing");
        keys("colors", [&](float pos, const nlohmann::json& v, const std::string& field) {
            platform::Color c;
            if (!v.is_string() || !platform::parseColor(v.get<std::string>(), c))
                bad(field, "expected a colour \"#RRGGBB\"");
            pen.color.colorKeys.emplace_back(pos, c);
        });
        keys("alphas", [&](float pos, const nlohmann::json& v, const std::string& field) {
            pen.color.alphaKeys.emplace_back(pos, number(v, field, 0, 1));
        });
        // Without alphas the pen is opaque along its whole length: alpha 1 at both ends.
        if (pen.color.alphaKeys.empty()) pen.color.alphaKeys = {{0, 1}, {1, 1}};
        pens.push_back(std::move(pen));
    }
    return pens;
}

void BuildFirstScene(platform::World& w) {
    // The app object with its catalogue comes first: loading the profile sizes the pen flags by it.
    GameObject* gmObject = w.CreateGameObject("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    // Copied when the scene is built, so a change to kMaxLevel must come before that to reach the
    // GameManager.
    gm->maxLevel = kMaxLevel;
    gm->ListBasePen = LoadPens(w.resources());
    gm->audioBG = sound(gmObject, "audioBG", "sounds/music.ogg", true);
    gm->audioButton = sound(gmObject, "audioButton", "sounds/button.wav", false);
    gm->audioWin = sound(gmObject, "audioWin", "sounds/win.wav", false);
    gm->audioOutLevel = sound(gmObject, "audioOutLevel", "sounds/outlevel.wav", false);
    gm->audioAchieved = sound(gmObject, "audioAchieved", "sounds/achieved.wav", false);

    // Start sets the static service pointers, such as AdsManager::sdk and
    // RemoteConfigControl::service, before it loads this scene. Keep that order, so the components
    // made here find them in place.
    w.CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    w.CreateGameObject("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
    w.CreateGameObject("FireBaseController")->AddComponent<FireBaseController>();
    w.CreateGameObject("TrackerController")->AddComponent<TrackerController>();
    w.CreateGameObject("NotificationControl")->AddComponent<NotificationControl>();
    w.CreateGameObject("FacebookEventManager")->AddComponent<FacebookEventManager>();

    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->layer = GameObject::kUILayer;
    // Shrinks the canvas so its children are laid out in canvas pixels: the title's y of 120 means
    // 120 pixels, not 120 world units.
    canvas->setLocalScale(
        {1 / platform::kCanvasPixelsPerUnit, 1 / platform::kCanvasPixelsPerUnit, 1});
    canvas->AddComponent<platform::Canvas>();
    GameObject* title = w.CreateGameObject("title", canvas);
    title->layer = GameObject::kUILayer;
    title->setLocalPosition({0, 120, 0});
    auto* t = title->AddComponent<platform::Text>();
    t->text = "Quillora";
    t->fontSize = 150;
    t->size = {1000, 200};
    GameObject* label = w.CreateGameObject("textVersion", canvas);
    label->layer = GameObject::kUILayer;
    label->setLocalPosition({0, -820, 0});
    auto* version = label->AddComponent<platform::Text>();
    version->fontSize = 40;
    version->size = {800, 80};
    version->color = platform::Color::rgb(0x7A8499);
    // The version label is created without a text and handed to Splash, so it must exist before
    // this point.
    auto* splash = canvas->AddComponent<Splash>();
    splash->textVersion = version;
}

}  // namespace game
