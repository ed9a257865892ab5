// Templates: instantiation under a parent keeps the authored local placement, references
// "@path" resolve inside each copy, errors name file, field and problem, "not found" is told
// apart from "malformed", and paths never climb out with "..".
#include <cmath>

#include "EngineFixture.h"

namespace enginetest {
namespace {

// Test component with object references; notes what it sees in Awake.
class RefHolder : public Component {
  public:
    Ref<GameObject> target, self;
    void Awake() override {
        Vec3 p = gameObject()->position();
        journal().push_back(gameObject()->name() + ".Awake " + (target ? target->name() : "-") +
                            " " + std::to_string(std::lround(p.x)) + "," +
                            std::to_string(std::lround(p.y)));
    }
};

const bool registered = [] {
    ComponentRegistry::instance().add<RefHolder>("TestRefHolder",
                                                 [](RefHolder& c, const FieldReader& f) {
                                                     f.get("target", c.target);
                                                     f.get("self", c.self);
                                                 });
    return true;
}();

constexpr const char* kThing = R"({
  "name": "Thing", "position": [1, 2],
  "components": [{"type": "TestRefHolder", "target": "@Arm/Hand", "self": "@"}],
  "children": [
    {"name": "Arm", "position": [0.5, 0],
     "children": [{"name": "Hand", "position": [0, 1]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "TestRefHolder"}]}
  ]
})";

class Templates : public EngineFixture {
  protected:
    Templates() {
        EXPECT_TRUE(registered);
        writeContent("templates/Test/Thing.json", kThing);
    }
    RefHolder* holderOf(GameObject* go) { return go->GetComponent<RefHolder>(); }
};

void expectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(Templates, InstantiateUnderAParentKeepsLocalPlacement) {
    GameObject* parent = make("Parent");
    parent->setLocalPosition({10, 0});
    parent->setLocalScale({2, 2, 1});
    parent->setLocalRotation(90);
    GameObject* copy = world->Instantiate(*resources.LoadPrefab("Test/Thing"), parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->localPosition(), (Vec3{1, 2, 0}));
    // Rotated 90 degrees and doubled: local (1, 2) lands at (10 - 4, 2).
    expectNear(copy->position(), {6, 2});
    expectNear(copy->find("Arm/Hand")->position(), {4, 3});
    // Fields are read before Awake, and the inactive child is left asleep.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Thing.Awake Hand 6,2"}));
    copy->find("Hidden")->SetActive(true);
    EXPECT_EQ(journal().back(), "Hidden.Awake - 6,2");
}

TEST_F(Templates, InstantiateAtAWorldPositionIsThereBeforeAwake) {
    GameObject* parent = make("Parent");
    parent->setLocalPosition({-1, 1});
    GameObject* copy =
        world->Instantiate(*resources.LoadPrefab("Test/Thing"), Vec3{5, -3, 0}, parent);
    EXPECT_EQ(copy->parent(), parent);
    expectNear(copy->position(), {5, -3});
    expectNear(copy->localPosition(), {6, -4});
    EXPECT_EQ(journal(), (std::vector<std::string>{"Thing.Awake Hand 5,-3"}));
}

TEST_F(Templates, ReferencesResolveInsideEachCopy) {
    PrefabRef prefab = resources.LoadPrefab("Test/Thing");
    GameObject* first = world->Instantiate(*prefab);
    GameObject* second = world->Instantiate(*prefab);
    for (GameObject* copy : {first, second}) {
        RefHolder* h = holderOf(copy);
        EXPECT_EQ(h->target.get(), copy->find("Arm/Hand"));
        EXPECT_EQ(h->self.get(), copy);
    }
    EXPECT_NE(first->find("Arm/Hand"), second->find("Arm/Hand"));
}

struct BadTemplate {
    const char* text;
    bool failsOnLoad;  // else it parses and fails while its components are read
    const char* field;
    const char* problem;  // part of the problem text
};

TEST_F(Templates, MalformedTemplatesNameFileFieldAndProblem) {
    const BadTemplate cases[] = {
        {R"({"name": "A", )", true, "", "not valid JSON"},
        {R"({"name": 5})", true, "name", "missing or not a text"},
        {R"({"name": "A", "children": [{"name": "B", "position": [1]}]})", true,
         "children[0].position", "2 or 3 numbers"},
        {R"({"name": "A", "components": [{"type": "Nope"}]})", true, "components[0].type",
         "unknown component type 'Nope'"},
        {R"({"name": "A", "components": [{"type": "CircleCollider2D"}]})", false,
         "components[0].radius", "missing"},
        {R"({"name": "A", "components": [{"type": "TestRefHolder", "target": "@Gone"}]})", false,
         "components[0].target", "'Gone'"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Animator",
             "states": {"Idle": {"loop": true}}}]}]})",
         false, "children[0].components[0].states.Idle.length", "missing"},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = "Bad/T" + std::to_string(n++);
        SCOPED_TRACE(path);
        writeContent("templates/" + path + ".json", c.text);
        try {
            PrefabRef prefab = resources.LoadPrefab(path);
            ASSERT_FALSE(c.failsOnLoad) << "loaded";
            world->Instantiate(*prefab);
            ADD_FAILURE() << "instantiated";
        } catch (const NotFoundError& e) {
            ADD_FAILURE() << "reported as not found: " << e.what();
        } catch (const ContentError& e) {
            EXPECT_EQ(std::filesystem::path(e.file),
                      resources.root() / "templates" / (path + ".json"));
            EXPECT_EQ(e.field, c.field);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
        }
    }
    // A failed copy leaves nothing behind and the world goes on.
    EXPECT_TRUE(world->activeScene().roots.empty());
    step();
}

TEST_F(Templates, FailedCopyInsideASceneBuildKeepsTheOtherObjects) {
    writeContent("templates/Bad/Radius.json",
                 R"({"name": "A", "components": [{"type": "CircleCollider2D"}]})");
    world->RegisterScene("Level", [&](World& w) {
        w.CreateGameObject("Before")->AddComponent<Probe>();
        EXPECT_THROW(w.Instantiate(*w.resources().LoadPrefab("Bad/Radius")), ContentError);
        w.CreateGameObject("After")->AddComponent<Probe>();
    });
    world->LoadSceneNow("Level");
    step();
    EXPECT_EQ(journalOf("Before"),
              (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    EXPECT_EQ(journalOf("After"), journalOf("Before"));
    EXPECT_EQ(world->activeScene().roots.size(), 2u);
}

TEST_F(Templates, MissingTemplateIsNotFoundAndDistinctFromMalformed) {
    EXPECT_EQ(resources.TryLoadPrefab("Test/Missing"), nullptr);
    try {
        resources.LoadPrefab("Test/Missing");
        ADD_FAILURE() << "loaded";
    } catch (const NotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Test/Missing"), std::string::npos);
    }
    writeContent("templates/Test/Broken.json", "[1, 2");
    EXPECT_THROW(resources.TryLoadPrefab("Test/Broken"), ContentError);
    try {
        resources.TryLoadPrefab("Test/Broken");
    } catch (const NotFoundError&) {
        ADD_FAILURE() << "malformed reported as not found";
    } catch (const ContentError&) {
    }
}

TEST_F(Templates, PathsWithDotDotAreRefused) {
    // One leaves the content folder, one would stay inside it: both are refused.
    writeFile(dir.path() / "outside.json", R"({"name": "Outside"})");
    for (const char* path : {"../../outside", "Test/../Test/Thing"}) {
        SCOPED_TRACE(path);
        for (bool tryLoad : {false, true}) {
            try {
                if (tryLoad)
                    resources.TryLoadPrefab(path);
                else
                    resources.LoadPrefab(path);
                ADD_FAILURE() << "accepted";
            } catch (const NotFoundError& e) {
                ADD_FAILURE() << "reported as not found: " << e.what();
            } catch (const ContentError& e) {
                EXPECT_NE(e.problem.find("content folder"), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(resources.LoadJson("templates/../../outside.json"), ContentError);
    EXPECT_FALSE(resources.exists("../outside.json"));
}

}  // namespace
}  // namespace enginetest
