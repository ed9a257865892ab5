#pragma once
// The engine: owns every object, runs the frame loop, loads scenes.
//
// One frame, in order:
//   1. input is read; the user interface routes the pointer (selection, button presses);
//   2. fixed physics steps of 0.02 s (FixedUpdate), then trigger contacts are brought up to
//      date and OnTriggerEnter2D runs for every pair that began touching;
//   3. pending Start calls, pointer-on-collider hooks, button clicks, then Update of every
//      active component;
//   4. delayed calls, timed sequences, tweens, then LateUpdate (animations sample there);
//   5. destruction requested during the frame, then a requested scene load.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/WorldParts.h"

namespace platform {

class Scheduler;
class Tweens;

class Scene {
  public:
    std::string name;
    int buildIndex = -1;
    std::vector<GameObject*> roots;
};

struct WorldServices {
    Clock* clock = nullptr;              // required
    Device* device = nullptr;            // required
    StoredSettings* settings = nullptr;  // required
    Resources* resources = nullptr;      // required
    AudioDevice* audio = nullptr;        // required
    InputSource* input = nullptr;        // optional: no input when absent
};

class World {
  public:
    explicit World(WorldServices services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game runs in (the game's class-wide instances live in it).
    static World& current();
    static bool hasCurrent();
    // A new world becomes the current one; with several alive (tools, tests) this picks one.
    void makeCurrent();

    // Class-wide state of the game that belongs to this world: one T per world, made on first
    // use and destroyed with the world, so a new world starts clean and two worlds never see
    // each other's instances. The lookup is locked: service callbacks on worker threads reach
    // the main-thread queue through it while the main thread makes other slots.
    template <class T>
    T& context() {
        std::lock_guard<std::mutex> hold(contextLock_);
        auto& slot = context_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Objects. New objects belong to the active scene, at the root or under `parent`.
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // A template copy keeping its authored local placement under `parent`.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // A template copy at a world position, with no rotation.
    GameObject* Instantiate(const Prefab& prefab, Vec3 worldPosition, GameObject* parent);
    // Takes effect at the end of the frame; until then the object stays readable.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DontDestroyOnLoad(GameObject* go);

    // First active object with a component of type T in the loaded scenes.
    template <class T>
    T* FindObjectOfType() const {
        for (auto* scene : loadedScenes())
            for (auto* root : scene->roots)
                if (auto* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }

    // Scenes: registered in build order; a load replaces the active scene at the end of the
    // frame (objects marked DontDestroyOnLoad stay).
    void RegisterScene(std::string name, std::function<void(World&)> build);
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Loads at once (used to start the first scene).
    void LoadSceneNow(std::string_view name);
    const Scene& activeScene() const { return *active_; }
    std::vector<Scene*> loadedScenes() const;

    // While a batch is open (scene build, instantiation), Awake/OnEnable of new components
    // wait until the batch closes, so fields set right after AddComponent are in place.
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    // One frame. The time step comes from the clock.
    void Tick();
    // True when the last frame ended by building a scene: its first frame (Start, Update) has
    // not run yet, so it is not ready to be shown.
    bool sceneAwaitsFirstFrame() const { return sceneAwaitsFirstFrame_; }
    void SetApplicationPaused(bool paused);
    void ApplicationQuit();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    EventSystem& eventSystem() { return events_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    // The bot and tests swap where input comes from.
    void setInputSource(InputSource* source) { services_.input = source; }
    Device& device() { return *services_.device; }
    StoredSettings& settings() { return *services_.settings; }
    Resources& resources() { return *services_.resources; }
    AudioDevice& audio() { return *services_.audio; }
    Scheduler& scheduler() { return *scheduler_; }
    Tweens& tweens() { return *tweens_; }
    // The collision module and the user interface attach their parts of the frame once
    // (WorldParts.h); nullptr until a collider or a canvas has woken in this world.
    WorldPhysics* physics() { return physics_.get(); }
    void attachPhysics(std::unique_ptr<WorldPhysics> physics);
    PointerRouter* pointerRouter() { return pointer_.get(); }
    void attachPointerRouter(std::unique_ptr<PointerRouter> router);

    // Every object of every loaded scene, depth first in hierarchy order (the draw order of
    // the user interface).
    void forEachObject(const std::function<void(GameObject&)>& fn) const;

  private:
    // Declared first so it is destroyed last, after every object that may still reach it.
    std::unordered_map<std::type_index, std::shared_ptr<void>> context_;
    std::mutex contextLock_;

    friend class GameObject;
    friend class Component;
    void onComponentAdded(Component* c);
    void activate(Component* c);
    void deactivate(Component* c);
    void runStarts();
    void routePointer();
    void updatePhysics(float dt);
    void destroyNow(GameObject* go);
    void performSceneLoad();
    Scene* sceneByName(std::string_view name);

    WorldServices services_;
    Time time_;
    Input input_;
    EventSystem events_;
    Camera camera_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<WorldPhysics> physics_;
    std::unique_ptr<PointerRouter> pointer_;

    struct SceneEntry {
        std::string name;
        std::function<void(World&)> build;
    };
    std::vector<SceneEntry> sceneTable_;
    std::unique_ptr<Scene> persistent_;  // DontDestroyOnLoad
    std::unique_ptr<Scene> active_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    bool sceneAwaitsFirstFrame_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;  // owner of every object
    std::vector<Component*> components_;                // live components in creation order
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> toDestroy_;
    std::vector<Component*> componentsToDestroy_;
    int batchDepth_ = 0;
    uint64_t nextOrder_ = 1;
    double lastClock_ = 0;
    double startClock_ = 0;
    float fixedAccumulator_ = 0;
    bool paused_ = false;
    Ref<GameObject> pointerDownCollider_;
    Vec2 pressStart_{};
};

}  // namespace platform
