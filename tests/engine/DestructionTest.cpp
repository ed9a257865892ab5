// Destruction waits for the end of the frame: the object stays readable until then, its handles
// compare as none from the next frame on, and its children go with it.
#include "EngineFixture.h"

namespace enginetest {
namespace {

using Destruction = EngineFixture;

TEST_F(Destruction, DestroyedObjectIsReadableInItsFrameAndNoneInTheNext) {
    GameObject* target = make("Target");
    target->setLocalPosition({3, 4});
    GameObject* child = make("Child", target);
    child->AddComponent<Probe>();
    Ref<GameObject> ref = target, childRef = child;
    Ref<Probe> probeRef = child->GetComponent<Probe>();

    // The killer updates first; the reader later in the same frame and in its late update.
    auto* killer = make("Killer")->AddComponent<Hook>();
    auto* reader = make("Reader")->AddComponent<Hook>();
    int frame = 0;
    killer->onUpdate = [&] {
        if (++frame == 2) world->Destroy(target);
    };
    std::vector<std::string> seen;
    auto look = [&] {
        if (frame != 2) return;
        ASSERT_TRUE(ref);
        EXPECT_TRUE(ref->destroyRequested());
        seen.push_back(ref->name() + " " + std::to_string(static_cast<int>(ref->position().x)) +
                       " " + std::to_string(ref->children().size()));
        EXPECT_TRUE(childRef);
    };
    reader->onUpdate = look;
    reader->onLateUpdate = look;

    step(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Target 3 1", "Target 3 1"}));
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(journalCount("Child.OnDestroy"), 1);
    EXPECT_EQ(world->FindObjectOfType<Probe>(), nullptr);
}

TEST_F(Destruction, DestroyingAComponentKeepsItsObject) {
    GameObject* go = make("Holder");
    auto* probe = go->AddComponent<Probe>();
    auto* kept = go->AddComponent<Hook>();
    Ref<Probe> probeRef = probe;
    step();
    world->Destroy(probe);
    EXPECT_EQ(go->GetComponent<Probe>(), probe);  // still there until the end of the frame
    EXPECT_TRUE(probeRef);
    step();
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(go->GetComponent<Hook>(), kept);
    EXPECT_EQ(journalCount("Holder.OnDestroy"), 1);
    EXPECT_EQ(journalCount("Holder.OnDisable"), 1);
    step();
    EXPECT_EQ(journalCount("Holder.Update"), 2);  // none after its destruction
}

TEST_F(Destruction, DestroyRequestedLateInTheFrameOrFromOnDestroyEndsInThatFrame) {
    GameObject* first = make("First");
    GameObject* second = make("Second");
    Ref<GameObject> a = first, b = second;
    auto* hook = first->AddComponent<Hook>();
    hook->onDestroy = [&] { world->Destroy(second); };
    // Requested from a delayed call, which runs after every Update.
    hook->Invoke("Kill", 0.03f, [&] { world->Destroy(first); });
    step();
    EXPECT_TRUE(a);
    step();
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(b == nullptr);
}

}  // namespace
}  // namespace enginetest
