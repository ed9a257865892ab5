// Awarded gems: the counter counts up and six pooled icons fly into it.
#include <cmath>

#include "app/UserDataManager.h"
#include "platform/Tween.h"
#include "screens/EffectUpScore.h"
#include "screens/GamePlayManager.h"
#include "screens/ItemFly.h"

using platform::GameObject;
using platform::Vec3;

// Reuses the oldest pooled object of the prefab's name, dropping entries whose object is gone, and
// instantiates one only when none is left.
GameObject* GamePlayManager::Pool(const platform::Prefab& obj, GameObject* trs) {
    const std::string& key = obj.name();
    GameObject* go = nullptr;
    auto it = listPool.find(key);
    if (it != listPool.end()) {
        auto& list = it->second;
        while (!list.empty() && !go) {
            go = list.front().get();
            list.erase(list.begin());
        }
        if (go) {
            go->setParent(trs, true);
            go->SetActive(true);
        }
    }
    if (!go) {
        go = world().Instantiate(obj, trs);
        // DePool files objects under their own name, so a new one must carry the prefab's name to
        // be found again.
        go->setName(key);
    }
    if (!go->activeSelf()) go->SetActive(true);
    return go;
}

// An inactive object is turned away; pooling it twice would hand one icon to two flights.
void GamePlayManager::DePool(GameObject* obj) {
    if (!obj->activeSelf()) return;
    listPool[obj->name()].emplace_back(obj);
    obj->SetActive(false);
}

void GamePlayManager::CreatFlyGem(Vec3 StartPos) {
    Vec3 target = btnGem ? btnGem->position() : Vec3{};
    for (int i = 0; i < 6; ++i) CreateItemFly(StartPos, target);
}

void GamePlayManager::CreateItemFly(Vec3 trs1, Vec3 trs2) {
    if (!GemFly) return;
    GameObject* icon = Pool(*GemFly, gameObject());
    if (auto* fly = icon->GetComponent<ItemFly>()) fly->Init(trs1, trs2);
}

// Callers pass the new total as increment, not the difference: 90 and 100 for a gain of 10. The
// label is held by Ref because it may be gone before the count ends.
void GamePlayManager::AnimateNum(int currentNum, int increment, platform::Text* text, float time) {
    platform::Ref<platform::Text> label = text;
    world().tweens().DOValue(currentNum, increment, time, [label](int v) {
        if (label) label->text = std::to_string(v);
    });
}

void ItemFly::Init(Vec3 t1, Vec3 t2) {
    gameObject()->setPosition({t1.x, t1.y, 0});
    trs = {t2.x, t2.y, 0};
    gameObject()->setLocalScale({0, 0, 0});
    world().tweens().DOScale(gameObject(), 1.0f, 0.15f).SetEase(platform::Ease::OutBack);
    // The random wait spreads the icons out. Its minimum of 0.3 seconds exceeds the 0.15 of the
    // pop, so the growing is over before Fly starts shrinking.
    Invoke("Fly", world().device().randomRange(0.3f, 1.0f), [this] { Fly(); });
}

void ItemFly::Fly() {
    auto& tw = world().tweens();
    tw.DOScale(gameObject(), 0.3f, 0.3f);
    Vec3 P = gameObject()->position(), T = trs;
    Vec3 M{(P.x + T.x) * 2 / 3, (P.y + T.y) * 2 / 3, P.z};
    float dx = T.x - P.x, dy = T.y - P.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // A unit vector at right angles to the flight; zero when start and target coincide, which
    // avoids dividing by zero.
    Vec3 N = len > 0 ? Vec3{-dy / len, dx / len, 0} : Vec3{0, 0, 0};
    float D = (T - P).length();
    float r = world().device().randomRange(-0.3f, 0.3f);
    // The sideways bend grows with the square of the distance: at D = 3 and r = 0.3 it is 3 * 0.3
    // * 3 / 10 = 0.27. A negative r bends to the other side.
    Vec3 O = N * (D * r * D / 10);
    platform::Ref<GameObject> self = gameObject();
    // The icon goes back to the pool before the counter is touched. The balance is passed as both
    // old and new score, so the score step is zero and only size and colour move.
    tw.DOPath(gameObject(), {P, P, M + O, T, T}, 0.2f).OnComplete([self] {
        if (!self) return;
        auto* gp = GamePlayManager::Existing();
        if (!gp) return;
        gp->DePool(self.get());
        // The counter swells as a gem lands (it has counted up by then); a landing during a
        // swell lets it finish.
        if (gp->txtGem)
            if (auto* fx = gp->txtGem->gameObject()->GetComponent<EffectUpScore>();
                fx && !fx->mesEffect)
                fx->StartEffect(static_cast<float>(UserDataManager::Instance().GetService()->Gem),
                                static_cast<float>(UserDataManager::Instance().GetService()->Gem));
    });
}
