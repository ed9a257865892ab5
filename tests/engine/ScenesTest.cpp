// Scenes: loads by name or build index replace the active scene at the end of the frame,
// objects marked DontDestroyOnLoad stay, and FindObjectOfType sees only active objects of the
// loaded scenes.
#include "EngineFixture.h"
#include "platform/Log.h"

namespace enginetest {
namespace {

// Empty component that gives FindObjectOfType a type to look for. The Play scene carries one on
// PlayObj and Title carries none, so a Marker found after a load shows which scene it came from.
class Marker : public Component {};

class Scenes : public EngineFixture {
  protected:
    // Build indexes follow the order of registration: Title is 0 and Play is 1, and the tests
    // below load by these numbers. Title is then built at once, without a frame, so a test starts
    // with TitleObj in the active scene.
    Scenes() {
        world->RegisterScene("Title", [](World& w) { w.CreateGameObject("TitleObj"); });
        world->RegisterScene(
            "Play", [](World& w) { w.CreateGameObject("PlayObj")->AddComponent<Marker>(); });
        world->LoadSceneNow("Title");
    }
    // Looks through the top-level objects of the active scene, not their children, and returns the
    // first with that name, or null.
    GameObject* root(const std::string& name) const {
        for (auto* r : world->activeScene().roots)
            if (r->name() == name) return r;
        return nullptr;
    }
};

TEST_F(Scenes, LoadByNameOrIndexReplacesTheSceneAtTheEndOfTheFrame) {
    const std::vector<std::function<void(World&)>> loads = {
        [](World& w) { w.LoadScene("Play"); },
        [](World& w) { w.LoadScene(1); },
    };
    for (size_t i = 0; i < loads.size(); ++i) {
        SCOPED_TRACE(i);
        // The second pass begins in Play, left there by the first, so Title has to be rebuilt.
        world->LoadSceneNow("Title");
        // A Ref reads as null once its object is destroyed; a raw pointer could not show that.
        Ref<GameObject> title = root("TitleObj");
        ASSERT_TRUE(title);
        auto* loader = make("Loader")->AddComponent<Hook>();
        std::string sceneLate;
        bool titleLate = false;
        // The request is made in Update, and LateUpdate of the same frame must still find the old
        // scene and its objects. The replacement shows once step returns.
        loader->onUpdate = [&] { loads[i](*world); };
        loader->onLateUpdate = [&] {
            sceneLate = world->activeScene().name;
            titleLate = static_cast<bool>(title);
        };
        step();
        EXPECT_EQ(sceneLate, "Title");
        EXPECT_TRUE(titleLate);
        EXPECT_EQ(world->activeScene().name, "Play");
        EXPECT_EQ(world->activeScene().buildIndex, 1);
        EXPECT_TRUE(title == nullptr);
        EXPECT_NE(root("PlayObj"), nullptr);
        EXPECT_EQ(root("Loader"), nullptr);
    }
}

TEST_F(Scenes, ASceneBuiltAtTheEndOfAFrameAwaitsItsFirstFrameBeforeItIsShown) {
    EXPECT_TRUE(world->sceneAwaitsFirstFrame()) << "built by LoadSceneNow, no frame yet";
    step();
    EXPECT_FALSE(world->sceneAwaitsFirstFrame());
    auto* loader = make("Loader")->AddComponent<Hook>();
    // Play is built at the end of this same frame, so it has had no frame of its own when step
    // returns and the flag is set again. The next step clears it.
    loader->onUpdate = [&] { world->LoadScene("Play"); };
    step();
    EXPECT_TRUE(world->sceneAwaitsFirstFrame());
    step();
    EXPECT_FALSE(world->sceneAwaitsFirstFrame());
    world->LoadScene("Missing");  // nothing is built
    step();
    EXPECT_FALSE(world->sceneAwaitsFirstFrame());
}

TEST_F(Scenes, DontDestroyOnLoadObjectsSurviveLoads) {
    GameObject* keep = make("Keep");
    GameObject* child = make("KeepChild", keep);
    child->AddComponent<Probe>();
    world->DontDestroyOnLoad(child);  // marks the whole tree, from its root
    Ref<GameObject> keepRef = keep, childRef = child;
    world->LoadScene("Play");
    step();
    world->LoadScene(0);
    step();
    EXPECT_TRUE(keepRef);
    EXPECT_TRUE(childRef);
    EXPECT_EQ(journalCount("KeepChild.OnDestroy"), 0);
    EXPECT_EQ(keep->scene()->name, "DontDestroyOnLoad");
    EXPECT_EQ(child->scene(), keep->scene());
    EXPECT_EQ(world->activeScene().name, "Title");
    // Probe sits only on the kept child, outside the active scene, so the search has to cover the
    // DontDestroyOnLoad scene too.
    EXPECT_EQ(world->FindObjectOfType<Probe>(), child->GetComponent<Probe>());
}

// An object (or component) with a Destroy still pending when a scene load tears it down must not
// take a newcomer with it: the allocator readily hands the freed address to the next object, and
// the browser build lost its GameManager that way.
TEST_F(Scenes, PendingDestroyOfWhatASceneLoadFreedSparesNewObjects) {
    GameObject* doomed = make("Doomed");
    auto* doomedProbe = make("Holder")->AddComponent<Probe>();
    // One request names a whole object, the other a single component, and both wait for the end of
    // a frame.
    world->Destroy(doomed);
    world->Destroy(doomedProbe);
    std::vector<Ref<GameObject>> kept;
    std::vector<Ref<Probe>> keptProbes;
    world->RegisterScene("Crowd", [&](World& w) {
        // Many objects with the same component raise the odds that one lands on an address just
        // freed. A request remembered by bare address would then destroy the newcomer.
        for (int i = 0; i < 64; ++i) {
            GameObject* go = w.CreateGameObject("Kept" + std::to_string(i));
            keptProbes.emplace_back(go->AddComponent<Probe>());
            w.DontDestroyOnLoad(go);
            kept.emplace_back(go);
        }
    });
    world->LoadSceneNow("Crowd");  // frees both before the frame end handles the requests
    step(2);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i]) << "Kept" << i;
        EXPECT_TRUE(keptProbes[i]) << "probe of Kept" << i;
    }
    EXPECT_EQ(journalCount("Kept0.OnDestroy"), 0);
}

TEST_F(Scenes, FindObjectOfTypeSeesOnlyActiveObjectsOfLoadedScenes) {
    GameObject* off = make("Off");
    off->AddComponent<Marker>();
    off->SetActive(false);
    GameObject* hiddenParent = make("HiddenParent");
    // This object is active in its own right and hidden only by its parent, so the search must go
    // by the state of the whole chain above a component.
    make("UnderHidden", hiddenParent)->AddComponent<Marker>();
    hiddenParent->SetActive(false);
    EXPECT_EQ(world->FindObjectOfType<Marker>(), nullptr);

    GameObject* on = make("On");
    GameObject* deep = make("Deep", on);
    deep->AddComponent<Marker>();
    EXPECT_EQ(world->FindObjectOfType<Marker>(), deep->GetComponent<Marker>());

    world->LoadScene("Play");
    step();
    Marker* found = world->FindObjectOfType<Marker>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject()->name(), "PlayObj");
}

TEST_F(Scenes, UnknownSceneIsLoggedAndTheSceneStays) {
    LogCapture log;
    world->LoadScene("Nowhere");
    world->LoadScene(7);
    step();
    EXPECT_EQ(world->activeScene().name, "Title");
    EXPECT_NE(root("TitleObj"), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    // The line about index 7 comes first although the name was asked for earlier, so the two
    // complaints are not logged in the order of the calls.
    EXPECT_NE(log.lines()[0].find("7"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("Nowhere"), std::string::npos);
}

}  // namespace
}  // namespace enginetest
