#include "entry/FirstScene.h"

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "app/Splash.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/ui/UI.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"

using platform::GameObject;

namespace {

std::vector<BasePen> loadPens(platform::Resources& res) {
    std::vector<BasePen> pens;
    auto doc = res.LoadJson("pens/pens.json");
    const auto& list = doc.at("pens");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& p = list[i];
        std::string where = "pens[" + std::to_string(i) + "]";
        BasePen pen;
        pen.idPen = p.value("idPen", static_cast<int>(i));
        pen.price = p.value("price", 0);
        pen.unlock = p.value("unlock", false);
        pen.name = p.value("name", std::string{});
        pen.sprPen = p.value("sprPen", std::string{});
        pen.color.colorKeys.clear();
        pen.color.alphaKeys.clear();
        for (const auto& k : p.at("color").at("colors")) {
            platform::Color c;
            if (!platform::parseColor(k.at(1).get<std::string>(), c))
                throw platform::ContentError(res.resolve("pens/pens.json").string(),
                                             where + ".color", "bad colour");
            pen.color.colorKeys.emplace_back(k.at(0).get<float>(), c);
        }
        if (p.at("color").contains("alphas"))
            for (const auto& k : p["color"]["alphas"])
                pen.color.alphaKeys.emplace_back(k.at(0).get<float>(), k.at(1).get<float>());
        if (pen.color.alphaKeys.empty()) pen.color.alphaKeys = {{0, 1}, {1, 1}};
        pens.push_back(std::move(pen));
    }
    return pens;
}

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

int kMaxLevel = 40;

void BuildFirstScene(platform::World& w) {
    // The app object with its catalogue comes first: loading the profile sizes the pen flags by it.
    GameObject* gmObject = w.CreateGameObject("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->maxLevel = kMaxLevel;
    gm->ListBasePen = loadPens(w.resources());
    gm->audioBG = sound(gmObject, "audioBG", "sounds/music.wav", true);
    gm->audioButton = sound(gmObject, "audioButton", "sounds/button.wav", false);
    gm->audioWin = sound(gmObject, "audioWin", "sounds/win.wav", false);
    gm->audioOutLevel = sound(gmObject, "audioOutLevel", "sounds/outlevel.wav", false);
    gm->audioAchieved = sound(gmObject, "audioAchieved", "sounds/achieved.wav", false);

    w.CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    w.CreateGameObject("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
    w.CreateGameObject("FireBaseController")->AddComponent<FireBaseController>();
    w.CreateGameObject("TrackerController")->AddComponent<TrackerController>();

    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->layer = GameObject::kUILayer;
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
    auto* splash = canvas->AddComponent<Splash>();
    splash->textVersion = version;
    canvas->AddComponent<StartupRoad>();
}

}  // namespace game
