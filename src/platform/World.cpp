/*
 * Owns the game objects and scenes and runs the frame loop that calls the components' hooks. A
 * component is registered when added, gets Awake and OnEnable when its object is active, and is
 * queued for Start. Tick then goes through input, physics, starts, mouse hooks, Update, delayed
 * calls, tweens and LateUpdate. Destroy and LoadScene only record a request, which the end of Tick
 * carries out, while LoadSceneNow acts at once. Raw pointers to components sit in several lists,
 * so teardown has to remove them from each before the memory is freed.
 */
#include "platform/World.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "platform/Guard.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"

namespace platform {

namespace {
World* g_current = nullptr;
}

World& World::current() {
    if (!g_current) throw EngineError("no world is running");
    return *g_current;
}
bool World::hasCurrent() {
    return g_current != nullptr;
}
void World::makeCurrent() {
    g_current = this;
}

World::World(WorldServices services)
    : services_(services),
      scheduler_(std::make_unique<Scheduler>()),
      tweens_(std::make_unique<Tweens>()),
      persistent_(std::make_unique<Scene>()),
      active_(std::make_unique<Scene>()) {
    // Input is not required: Tick runs with an empty input frame when there is no source. The
    // throw comes before this world becomes the current one.
    if (!services_.clock || !services_.device || !services_.settings || !services_.resources ||
        !services_.audio)
        throw std::invalid_argument("World needs a clock, device, settings, resources and audio");
    persistent_->name = "DontDestroyOnLoad";
    active_->name = "";
    startClock_ = lastClock_ = services_.clock->now();
    Vec2 screen = services_.device->screenSize();
    camera_.setScreenSize(screen.x, screen.y);
    g_current = this;
}

World::~World() {
    // Tear down without running game hooks: the game is over.
    objects_.clear();
    scheduler_.reset();
    // Another world may have become current since; it must stay so.
    if (g_current == this) g_current = nullptr;
}

// The world owns the object and the returned pointer is only borrowed. An object is listed either
// in its parent's children or in its scene's roots, not both; destroyNow relies on this to unlink
// it.
GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* go = objects_.back().get();
    if (parent) {
        go->parent_ = parent;
        go->scene_ = parent->scene_;
        parent->children_.push_back(go);
    } else {
        go->scene_ = active_.get();
        active_->roots.push_back(go);
    }
    return go;
}

// Components of inactive objects are registered too, but get no Awake until their object is
// activated.
void World::onComponentAdded(Component* c) {
    c->order_ = nextOrder_++;
    components_.push_back(c);
    if (!c->gameObject_->activeInHierarchy()) return;
    if (batchDepth_ > 0)
        pendingAwake_.push_back(c);
    else
        activate(c);
}

void World::endBatch() {
    // Batches nest and only the outermost end goes on: from depth 2 the count drops to 1 and
    // returns. A call without an open batch does nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Awake of everything the batch made, in creation order, then OnEnable per component.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto* c : pending)
        if (!c->awoken_ && c->gameObject_->activeInHierarchy()) activate(c);
}

// Brings a component to life: Awake once, OnEnable at each activation, then a place in the queue
// for Start. It may be called repeatedly, as the flags skip what has already run.
void World::activate(Component* c) {
    // An object waiting for destruction is not enabled again, though a component that never awoke
    // still gets its Awake.
    if (c->gameObject_->destroyRequested_ && c->awoken_) return;
    if (batchDepth_ > 0 && !c->awoken_) {
        // An object switched on twice within a batch must not queue its component twice.
        if (std::find(pendingAwake_.begin(), pendingAwake_.end(), c) == pendingAwake_.end())
            pendingAwake_.push_back(c);
        return;
    }
    if (!c->awoken_) {
        // Set before the hook, so that an Awake which activates its own object again does not run
        // a second time.
        c->awoken_ = true;
        guarded("Awake", c, [c] { c->Awake(); });
        if (!c->gameObject_->activeInHierarchy()) return;  // Awake may deactivate its object
    }
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        guarded("OnEnable", c, [c] { c->OnEnable(); });
    }
    // A component switched off and on before its Start can be queued twice; runStarts skips the
    // second entry by started_.
    if (!c->started_) pendingStart_.push_back(c);
}

void World::deactivate(Component* c) {
    // Sequences end with deactivation, but delayed calls stay pending; only destruction cancels
    // those.
    scheduler_->stopAll(c);
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded("OnDisable", c, [c] { c->OnDisable(); });
    }
}

void World::Destroy(GameObject* go) {
    if (!go || go->destroyRequested_) return;
    // The mark makes repeated requests harmless and keeps Update and LateUpdate from running on
    // the object for the rest of the frame.
    go->destroyRequested_ = true;
    toDestroy_.push_back(go);
}

void World::Destroy(Component* c) {
    if (c) componentsToDestroy_.push_back(c);
}

void World::DontDestroyOnLoad(GameObject* go) {
    while (go->parent_) go = go->parent_;
    // Already moved, so a second call changes nothing.
    if (go->scene_ == persistent_.get()) return;
    auto& roots = go->scene_->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    persistent_->roots.push_back(go);
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        // The whole tree changes scene, so children created later inherit the persistent scene and
        // a scene load, which destroys the active scene's roots, passes it by.
        g->scene_ = persistent_.get();
        for (auto* ch : g->children_) stack.push_back(ch);
    }
}

// Tears down an object and its descendants at once. The order matters: deactivation, then
// OnDestroy while the whole tree still exists, then unlinking and clearing of the lists, and
// freeing last.
void World::destroyNow(GameObject* go) {
    // Children first go inactive with their parent, then everything is torn down.
    if (go->activeInHierarchy()) {
        go->activeSelf_ = false;
        go->propagateActive(false);
    }
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        all.push_back(g);
        for (auto* ch : g->children_) stack.push_back(ch);
    }
    for (auto* g : all)
        for (auto& c : g->components_)
            if (c->awoken_) guarded("OnDestroy", c.get(), [&c] { c->OnDestroy(); });
    if (go->parent_) {
        auto& sib = go->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), go), sib.end());
    } else if (go->scene_) {
        auto& roots = go->scene_->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    for (auto* g : all) {
        for (auto& c : g->components_) {
            scheduler_->cancel(c.get(), nullptr);
            scheduler_->stopAll(c.get());
            std::erase(components_, c.get());
            std::erase(pendingAwake_, c.get());
            std::erase(pendingStart_, c.get());
            // A pending Destroy must not outlive its target: the allocator may hand the same
            // address to a new object, which the end of the frame would then destroy.
            std::erase(componentsToDestroy_, c.get());
        }
        // Descendants and scene roots arrive here without a request of their own, so they are
        // marked and any queued request is dropped. Tick's loop over the queue ends because of
        // this removal.
        g->destroyRequested_ = true;
        std::erase(toDestroy_, g);
    }
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) {
        return std::find(all.begin(), all.end(), o.get()) != all.end();
    });
}

// The order of registration gives the build index, starting at 0.
void World::RegisterScene(std::string name, std::function<void(World&)> build) {
    sceneTable_.push_back({std::move(name), std::move(build)});
}

void World::LoadScene(std::string_view name) {
    // Copied, because the load happens later, when the caller's text may be gone. A further
    // request in the same frame replaces this one.
    pendingLoad_ = std::string(name);
    hasPendingLoad_ = true;
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneTable_.size())) {
        Log::write("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings");
        return;
    }
    LoadScene(sceneTable_[static_cast<size_t>(buildIndex)].name);
}

// Does not wait for the end of the frame: pointers to objects of the active scene are dead when
// this returns. It also replaces a load that was pending.
void World::LoadSceneNow(std::string_view name) {
    pendingLoad_ = std::string(name);
    hasPendingLoad_ = true;
    performSceneLoad();
}

void World::performSceneLoad() {
    if (!hasPendingLoad_) return;
    // Cleared first, so a LoadScene called by a hook or by the build itself remains as a new
    // request.
    hasPendingLoad_ = false;
    auto it = std::find_if(sceneTable_.begin(), sceneTable_.end(),
                           [&](const SceneEntry& e) { return e.name == pendingLoad_; });
    // An unknown name leaves the running scene untouched.
    if (it == sceneTable_.end()) {
        Log::write("Scene '" + pendingLoad_ +
                   "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    // A copy, since destroyNow removes each root from the scene's own list.
    auto roots = active_->roots;
    for (auto* r : roots) destroyNow(r);
    active_->roots.clear();
    active_->name = it->name;
    active_->buildIndex = static_cast<int>(it - sceneTable_.begin());
    sceneAwaitsFirstFrame_ = true;
    // A build that throws keeps what it made so far; the game goes on in that scene.
    beginBatch();
    guarded("build", "Scene", it->name, [&] { it->build(*this); });
    // Awake runs only now, so it can find objects that the build created after its own.
    endBatch();
}

std::vector<Scene*> World::loadedScenes() const {
    return {active_.get(), persistent_.get()};
}

// Visits parents before children and siblings in list order, inactive objects included. Pushing in
// reverse does this: roots A and B, where A has a child C, come out as A, C, B. The function may
// call Destroy, which only queues, but must not free objects directly, as the stack holds plain
// pointers.
void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
    std::vector<GameObject*> stack;
    for (Scene* s : loadedScenes()) {
        for (auto it = s->roots.rbegin(); it != s->roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            fn(*g);
            for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it)
                stack.push_back(*it);
        }
    }
}

void World::attachPhysics(std::unique_ptr<WorldPhysics> physics) {
    // Ownership passes to the world and cannot be replaced later. Until then the pointer is null,
    // which the frame loop checks for.
    if (physics_) throw EngineError("the world's physics is already attached");
    physics_ = std::move(physics);
}
void World::attachPointerRouter(std::unique_ptr<PointerRouter> router) {
    if (pointer_) throw EngineError("the world's pointer router is already attached");
    pointer_ = std::move(router);
}

void World::runStarts() {
    // Objects made by a Start get their own Start in the same pass.
    for (int guard = 0; guard < 16 && !pendingStart_.empty(); ++guard) {
        // The queue is emptied before the hooks run, so components they create collect there for
        // the next round.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto* c : batch) {
            if (c->started_) continue;
            if (!c->isActiveAndEnabled()) {
                // Inactive or disabled components keep their place and get Start in a later pass,
                // once they are active.
                pendingStart_.push_back(c);
                continue;
            }
            c->started_ = true;
            guarded("Start", c, [c] { c->Start(); });
        }
        // Only startable entries justify another round; without this check the inactive ones would
        // use up all 16.
        bool progress = std::any_of(pendingStart_.begin(), pendingStart_.end(), [](Component* c) {
            return c->isActiveAndEnabled() && !c->started_;
        });
        if (!progress) break;
    }
}

void World::updatePhysics(float dt) {
    fixedAccumulator_ += dt;
    int steps = 0;
    // Runs whole steps of 0.02 s and carries the rest over: a frame of 0.05 s gives two steps and
    // leaves 0.01. The small tolerance keeps float rounding from putting off a step that is due.
    while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-5f && steps < 8) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        ++steps;
        // Walks a copy, because a hook may add components and so reallocate the list.
        auto snapshot = components_;
        for (auto* c : snapshot)
            if (c->started_ && c->isActiveAndEnabled())
                guarded("FixedUpdate", c, [c] { c->FixedUpdate(); });
    }
    // Drops the backlog after eight steps so that slow frames cannot pile up work. At timeScale 3
    // a frame of 0.1 s asks for 0.3 s: 0.16 is simulated and 0.14 is discarded.
    if (steps == 8) fixedAccumulator_ = 0;

    // Contacts are brought up to date every frame, so a release always sees the contacts of
    // every point added up to the previous frame.
    if (physics_) physics_->updateContacts();
}

void World::routePointer() {
    events_.overUI_ = false;
    Vec3 world = camera_.ScreenToWorldPoint(input_.mousePosition());
    if (input_.GetMouseButtonDown()) {
        GameObject* button = nullptr;
        events_.overUI_ = pointer_ && pointer_->press(world.xy(), button);
        events_.pressed_ = button;
        // Unlike the pressed object, the selection survives the release; a press that yields no
        // button clears both.
        events_.selected_ = button;
        pressStart_ = input_.mousePosition();
    }
    // Not an else: a press and release within one frame are both handled.
    if (input_.GetMouseButtonUp()) {
        // Null when the button was destroyed while held, so the release is then dropped. The
        // distance is measured in screen coordinates from where the press began.
        if (GameObject* p = pointer_ ? events_.pressed_.get() : nullptr)
            pointer_->release(*p, world.xy(), Vec2::distance(pressStart_, input_.mousePosition()));
        events_.pressed_ = nullptr;
    }
}

void World::Tick() {
    // Set by a scene load and cleared here, so it holds only between the load and the next frame.
    sceneAwaitsFirstFrame_ = false;
    double now = services_.clock->now();
    // A clock that steps back counts as no time passed.
    float realDt = static_cast<float>(std::max(0.0, now - lastClock_));
    lastClock_ = now;
    // After a stall of 2 s both deltas start from 0.1 s, while realtimeSinceStartup still advances
    // by the full 2 s.
    float dt = std::min(realDt, Time::kMaximumDeltaTime);
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup = static_cast<float>(now - startClock_);
    ++time_.frameCount;
    Vec2 screen = services_.device->screenSize();
    camera_.setScreenSize(screen.x, screen.y);

    // 1. Input.
    InputFrame frame;
    if (InputSource* source = services_.input) {
        try {
            source->poll(frame);
        } catch (...) {
            // The bot is game code too: a throw loses this frame's input, not the game.
            frame = InputFrame{};
            std::string storage;
            reportFailure("poll", shortClassName(typeid(*source).name(), storage), "input",
                          std::current_exception());
        }
    }
    input_.apply(frame);
    // With both flags in one frame, resume comes last and wins.
    if (frame.pause) SetApplicationPaused(true);
    if (frame.resume) SetApplicationPaused(false);
    if (frame.quit) services_.device->Quit();
    routePointer();

    // 2. Physics.
    updatePhysics(time_.deltaTime);

    // 3. Logic.
    runStarts();
    // A press the user interface took does not reach colliders under it.
    if (input_.GetMouseButtonDown() && events_.overUI_) {
        // Forgetting the earlier collider keeps a drag that began on the interface from reaching
        // it.
        pointerDownCollider_ = nullptr;
    } else if (input_.GetMouseButtonDown()) {
        pointerDownCollider_ = nullptr;
        Vec3 w = camera_.ScreenToWorldPoint(input_.mousePosition());
        if (GameObject* g = physics_ ? physics_->objectAt(w.xy()) : nullptr) {
            pointerDownCollider_ = g;
            for (auto& comp : g->components())
                if (comp->isActiveAndEnabled())
                    guarded("OnMouseDown", comp.get(), [&comp] { comp->OnMouseDown(); });
        }
    } else if (input_.GetMouseButton()) {
        // Drags go to the object the press hit, even when the pointer has left it, and begin the
        // frame after the press.
        if (GameObject* g = pointerDownCollider_.get())
            for (auto& comp : g->components())
                if (comp->isActiveAndEnabled())
                    guarded("OnMouseDrag", comp.get(), [&comp] { comp->OnMouseDrag(); });
    }
    if (pointer_) pointer_->runClicks();
    auto snapshot = components_;
    for (auto* c : snapshot)
        if (c->started_ && c->isActiveAndEnabled() && !c->gameObject_->destroyRequested_)
            guarded("Update", c, [c] { c->Update(); });

    // 4. Delayed calls, sequences, tweens and animations.
    scheduler_->run(time_);
    tweens_->update(time_);
    // Taken again because Update, delayed calls and tweens may have changed the list. Components
    // added since runStarts are still skipped, as started_ is not yet set.
    snapshot = components_;
    for (auto* c : snapshot)
        if (c->started_ && c->isActiveAndEnabled() && !c->gameObject_->destroyRequested_)
            guarded("LateUpdate", c, [c] { c->LateUpdate(); });

    // 5. End of frame.
    // One at a time from the queue itself: an OnDestroy may destroy or create more, and whatever
    // is torn down leaves the queues at once, so every entry still names a live object.
    while (!componentsToDestroy_.empty()) {
        Component* c = componentsToDestroy_.front();
        // Removes every copy of the request, as Destroy does not check for duplicates.
        std::erase(componentsToDestroy_, c);
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        // OnDisable comes before OnDestroy, as it does when a whole object is destroyed.
        deactivate(c);
        if (c->awoken_) guarded("OnDestroy", c, [c] { c->OnDestroy(); });
        scheduler_->cancel(c, nullptr);
        std::erase(components_, c);
        std::erase(pendingStart_, c);
        auto& list = c->gameObject_->components_;
        std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        std::erase(componentsToDestroy_, c);  // its OnDestroy may have asked again
    }
    while (!toDestroy_.empty()) destroyNow(toDestroy_.front());  // removes itself from the queue
    // Last, so the new scene's Awake runs in this frame and its Start in the next.
    performSceneLoad();
}

void World::SetApplicationPaused(bool paused) {
    // The hook reports changes only, so repeated pause requests are ignored.
    if (paused == paused_) return;
    paused_ = paused;
    auto snapshot = components_;
    for (auto* c : snapshot)
        if (c->isActiveAndEnabled())
            guarded("OnApplicationPause", c, [c, paused] { c->OnApplicationPause(paused); });
}

void World::ApplicationQuit() {
    auto snapshot = components_;
    // Inactive components are told as well, provided their Awake has run.
    for (auto* c : snapshot)
        if (c->awoken_) guarded("OnApplicationQuit", c, [c] { c->OnApplicationQuit(); });
}

}  // namespace platform
