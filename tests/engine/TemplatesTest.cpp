// Templates: instantiation under a parent keeps the authored local placement, references
// "@path" resolve inside each copy, errors name file, field and problem, "not found" is told
// apart from "malformed", paths never climb out with ".." or through a link, and hostile
// numbers, depths and files are refused by name.
#include <sys/stat.h>

#include <cmath>

#include "EngineFixture.h"
#include "platform/render/Renderers.h"

namespace enginetest {
namespace {

// Test component with object references; notes what it sees in Awake.
class RefHolder : public Component {
  public:
    // Both stay null when the template leaves the field out.
    Ref<GameObject> target, self;
    void Awake() override {
        Vec3 p = gameObject()->position();
        // A dash stands for a null target. Rounding the world position to whole numbers keeps
        // float noise from rotated parents out of the compared text.
        journal().push_back(gameObject()->name() + ".Awake " + (target ? target->name() : "-") +
                            " " + std::to_string(std::lround(p.x)) + "," +
                            std::to_string(std::lround(p.y)));
    }
};

// Registers the type from a static initialiser, ahead of the tests, because the loader refuses a
// template naming an unknown component type.
const bool registered = [] {
    ComponentRegistry::instance().add<RefHolder>("TestRefHolder",
                                                 [](RefHolder& c, const FieldReader& f) {
                                                     // The component on Hidden has neither field and
                                                     // still loads, so a reference that is absent is no
                                                     // error. One that names a missing object is, as the
                                                     // "@Gone" case below shows.
                                                     f.get("target", c.target);
                                                     f.get("self", c.self);
                                                 });
    return true;
}();

// Reference paths start at the root of the template: "@Arm/Hand" walks down two children and a
// bare "@" is the root itself. Hand ends up at (0.5, 1) relative to Thing. Hidden starts inactive,
// so its Awake has to wait until a test activates it.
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
    // The template is written anew for each test, so a test may load "Test/Thing" without
    // preparing it.
    Templates() {
        EXPECT_TRUE(registered);
        writeContent("templates/Test/Thing.json", kThing);
    }
    RefHolder* holderOf(GameObject* go) { return go->GetComponent<RefHolder>(); }
};

// Compares x and y within 0.0001 and leaves z out; rotation and scale make exact equality too
// strict.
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
    // Hand is at (1.5, 3) in the parent's space: (1, 2) for Thing plus (0.5, 1). Doubled it is (3,
    // 6), turned by 90 degrees (-6, 3), and moved by (10, 0) it lands at (4, 3).
    expectNear(copy->find("Arm/Hand")->position(), {4, 3});
    // Fields are read before Awake, and the inactive child is left asleep.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Thing.Awake Hand 6,2"}));
    // The first activation runs the postponed Awake. Hidden has no position of its own, so it
    // reports the place of its parent, and its empty target shows as a dash.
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
    // The given position is in world space and replaces the authored (1, 2). With the parent at
    // (-1, 1), the local position becomes (5 + 1, -3 - 1).
    expectNear(copy->localPosition(), {6, -4});
    // Awake already saw the final place, so the position is set before components wake and not
    // corrected afterwards.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Thing.Awake Hand 5,-3"}));
}

// Both copies come from one parsed template. If references were resolved once for the template and
// not per copy, the second copy would point into the first.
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

// One malformed template and the error it must give. The field is compared exactly, and an empty
// one means that the error names no field because the text as a whole could not be parsed.
struct BadTemplate {
    const char* text;
    bool failsOnLoad;  // else it parses and fails while its components are read
    const char* field;
    const char* problem;  // part of the problem text
};

// Errors come from two stages. Syntax, names, positions and component types are checked by
// LoadPrefab; component fields and references are read when a copy is made. The field path has the
// same form in both, with indexes for arrays and names for objects, such as
// "children[0].components[0].states.Idle.length".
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
            // Reaching this line means the template parsed, which ends the test for a case that
            // had to fail earlier.
            ASSERT_FALSE(c.failsOnLoad) << "loaded";
            world->Instantiate(*prefab);
            ADD_FAILURE() << "instantiated";
        } catch (const NotFoundError& e) {
            // Handlers are tried in order, so this one stands first: a malformed file reported as
            // missing fails the test whatever the relation between the two types.
            ADD_FAILURE() << "reported as not found: " << e.what();
        } catch (const ContentError& e) {
            // Compared as paths and not as text, so a doubled separator makes no difference.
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

// Numbers and shapes a damaged or hostile file may hold: each is refused with the file, the
// field and the problem, whether the loader or a component's reader finds it.
struct HostileTemplate {
    const char* name;
    std::string text;
    // When empty, the field is not compared: these cases concern the file as a whole or its depth.
    const char* field;    // the error's field, exactly
    const char* problem;  // part of the problem text
};

// Wraps a leaf in the given number of parents, so the leaf sits that many levels below the root:
// nested(1) is an object n with the single child leaf. Each level adds two levels of JSON nesting,
// an object and an array, and 29 bytes.
std::string nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return open + R"({"name": "leaf"})" + close;
}

// The argument is pasted after the component type, so it must hold at least one complete JSON
// member and no trailing comma.
std::string line(const std::string& fields) {
    return R"({"name": "Line", "components": [{"type": "LineRenderer", )" + fields + "}]}";
}

// The argument becomes the whole keys array of the first track of the state Pulse, which is why
// the expected fields start with "components[0].states.Pulse.tracks[0].keys".
std::string animator(const std::string& keys) {
    return R"({"name": "P", "components": [{"type": "Animator", "states": {"Pulse": {"length": 1,
        "tracks": [{"target": "", "property": "scale", "keys": )" +
           keys + "}]}}}]}";
}

TEST_F(Templates, HostileNumbersAndShapesAreRefusedNamingTheField) {
    // Numbers are picked just past different edges: 1e400 does not fit a double, 1e39 fits a
    // double but not a float, and 3e38 fits a float but not the allowed range. A layer of
    // 4294967296 is 2 to the power 32, which would turn into 0 if cut to 32 bits. The shapes
    // separate three limits: nested(33) has 67 JSON levels and so meets the children limit,
    // nested(2000) has 4001 and meets the JSON limit, and nested(50000) is about 1.45 MB and is
    // refused for its size before its depth.
    const HostileTemplate cases[] = {
        {"NumberTooLargeForADouble", R"({"name": "A", "position": [1e400, 0]})", "position[0]",
         "number out of range"},
        {"PositionOutsideTheFloatRange", R"({"name": "A", "position": [1e39, 0]})", "position[0]",
         "outside"},
        {"PositionFarOut", R"({"name": "A", "children": [{"name": "B", "position": [0, -2e5]}]})",
         "children[0].position[1]", "outside"},
        {"Rotation", R"({"name": "A", "rotation": 3e38})", "rotation", "outside"},
        {"Scale", R"({"name": "A", "scale": [1, 1e30]})", "scale[1]", "outside"},
        {"LayerTooLarge", R"({"name": "A", "layer": 4294967296})", "layer", "outside"},
        {"LayerNegative", R"({"name": "A", "layer": -1})", "layer", "outside"},
        {"DeepChildren", nested(2000), "", "nested deeper than 100 levels"},
        {"DeepArrays",
         R"({"name": "A", "components": [{"type": "Text", "text": )" + std::string(50000, '[') +
             std::string(50000, ']') + "}]}",
         "", "nested deeper than 100 levels"},
        {"ChildrenPastTheFileSize", nested(50000), "", "bytes is larger than"},
        {"ChildrenTooDeep", nested(33), "", "children nested deeper than 32 levels"},
        {"PositionCountMax", line(R"("positionCount": 2147483647)"), "components[0].positionCount",
         "outside 0 to 10000"},
        {"PositionCountPastInt", line(R"("positionCount": 2147483648)"),
         "components[0].positionCount", "outside"},
        {"PositionCountNegative", line(R"("positionCount": -1)"), "components[0].positionCount",
         "outside"},
        {"PositionCountJustOver", line(R"("positionCount": 10001)"), "components[0].positionCount",
         "outside"},
        {"LineWidthHuge", line(R"("width": 1e39)"), "components[0].width", "outside"},
        {"SortingOrderPast16Bits", line(R"("order": 40000)"), "components[0].order", "outside"},
        {"RadiusOverflow",
         R"({"name": "A", "components": [{"type": "CircleCollider2D", "radius": 1e39}]})",
         "components[0].radius", "outside"},
        {"KeysOutOfOrder", animator("[[0.5, [1, 1]], [0.25, [2, 2]]]"),
         "components[0].states.Pulse.tracks[0].keys[1]", "time order"},
        {"KeyValueOutOfRange", animator("[[0, [1, 3e38]]]"),
         "components[0].states.Pulse.tracks[0].keys[0][1][1]", "outside"},
        {"KeyNotAPair", animator("[[0]]"), "components[0].states.Pulse.tracks[0].keys[0]",
         "[time, value]"},
        {"TrackNotAnObject",
         R"({"name": "P", "components": [{"type": "Animator", "states": {"S": {"length": 1,
             "tracks": [5]}}}]})",
         "components[0].states.S.tracks[0]", "expected an object"},
        {"LoopNotABool",
         R"({"name": "P", "components": [{"type": "Animator", "states": {"S": {"length": 1,
             "loop": "yes"}}}]})",
         "components[0].states.S.loop", "true or false"},
        {"EventsNotObjects",
         R"({"name": "P", "components": [{"type": "Animator", "states": {"S": {"length": 1,
             "events": [1]}}}]})",
         "components[0].states.S.events[0]", "expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string("Hostile/") + c.name;
        writeContent("templates/" + path + ".json", c.text);
        try {
            // Loading and copying share one statement because either stage may be the one to
            // refuse; the error must look the same from both.
            world->Instantiate(*resources.LoadPrefab(path));
            ADD_FAILURE() << "accepted";
        } catch (const NotFoundError& e) {
            ADD_FAILURE() << "reported as not found: " << e.what();
        } catch (const ContentError& e) {
            EXPECT_EQ(std::filesystem::path(e.file),
                      resources.root() / "templates" / (path + ".json"));
            // Tests the first character, so an empty expected field skips the comparison.
            if (*c.field) {
                EXPECT_EQ(e.field, c.field);
            }
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
            // The message must not quote the offending input: the DeepArrays case alone holds
            // 100000 brackets.
            EXPECT_LT(std::string(e.what()).size(), 1000u) << "an error line the size of the file";
        }
    }
    EXPECT_TRUE(world->activeScene().roots.empty());
}

TEST_F(Templates, EveryLimitItselfIsAccepted) {
    // 31 levels of children below the root: the deepest a template may go.
    std::string text = nested(31);
    // Swaps the plain leaf, whose text is 16 characters long, for one with values at the edge of
    // their ranges. Together with the refused 10001 points, layer -1 and order 40000 above, this
    // guards against limits that are off by one or too strict.
    text.replace(text.find(R"({"name": "leaf"})"), 16,
                 R"({"name": "leaf", "position": [100000, -100000], "rotation": -3600,
                     "scale": [1000, -1000], "layer": 31, "components": [{"type": "LineRenderer",
                     "positionCount": 10000, "order": -32768}]})");
    writeContent("templates/Edge/Limits.json", text);
    GameObject* root = world->Instantiate(*resources.LoadPrefab("Edge/Limits"));
    // Each parent made by nested has a single child, so following the first child leads down to
    // the leaf.
    GameObject* leaf = root;
    while (!leaf->children().empty()) leaf = leaf->children().front();
    EXPECT_EQ(leaf->name(), "leaf");
    EXPECT_EQ(leaf->localPosition(), (Vec3{100000, -100000, 0}));
    EXPECT_EQ(leaf->GetComponent<LineRenderer>()->positionCount(), 10000);
}

TEST_F(Templates, ContentFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    const auto odd = resources.root() / "templates/Odd";
    std::filesystem::create_directories(odd);
    // Nobody writes to this FIFO, so a plain open for reading would wait for a writer. The kind of
    // file has to be checked before it is opened.
    ASSERT_EQ(mkfifo((odd / "Fifo.json").c_str(), 0644), 0);
    // A folder with the name of a template does exist, so it must be reported as unusable content
    // and not as a missing template.
    std::filesystem::create_directories(odd / "Folder.json");
    for (const char* path : {"Odd/Fifo", "Odd/Folder"}) {
        SCOPED_TRACE(path);
        try {
            resources.TryLoadPrefab(path);  // a FIFO would block an ordinary open forever
            ADD_FAILURE() << "accepted";
        } catch (const NotFoundError& e) {
            ADD_FAILURE() << "reported as not found: " << e.what();
        } catch (const ContentError& e) {
            EXPECT_NE(e.problem.find("not a regular file"), std::string::npos) << e.what();
        }
    }
    // Past the size any content file may have.
    writeContent("templates/Odd/Huge.json",
                 R"({"name": "A", "tag": ")" + std::string(limits::kMaxFileBytes, 'x') + "\"}");
    EXPECT_THROW(resources.LoadPrefab("Odd/Huge"), ContentError);
}

TEST_F(Templates, LinkInsideTheContentFolderMayNotLeadOutOfIt) {
    // Lies beside the content folder and is a valid template, so following a link to it would
    // succeed if the target were not checked.
    writeFile(dir.path() / "outside.json", R"({"name": "Outside"})");
    const auto links = resources.root() / "templates/Links";
    std::filesystem::create_directories(links);
    std::filesystem::create_symlink(dir.path() / "outside.json", links / "Out.json");
    // Here the link is a folder in the middle of the path. Neither path contains "..", so looking
    // at the text of the path is not enough; the place it resolves to counts.
    std::filesystem::create_directory_symlink(dir.path(), links / "up");
    for (const char* path : {"Links/Out", "Links/up/outside"}) {
        SCOPED_TRACE(path);
        try {
            resources.TryLoadPrefab(path);
            ADD_FAILURE() << "followed the link out of the content folder";
        } catch (const ContentError& e) {
            EXPECT_NE(e.problem.find("outside the content folder"), std::string::npos) << e.what();
        }
    }
    // The same link makes exists answer false, where loading throws.
    EXPECT_FALSE(resources.exists("templates/Links/Out.json"));
    // A link that stays inside is an ordinary file.
    std::filesystem::create_symlink(resources.root() / "templates/Test/Thing.json",
                                    links / "In.json");
    EXPECT_NE(resources.TryLoadPrefab("Links/In"), nullptr);
}

TEST_F(Templates, FailedCopyInsideASceneBuildKeepsTheOtherObjects) {
    writeContent("templates/Bad/Radius.json",
                 R"({"name": "A", "components": [{"type": "CircleCollider2D"}]})");
    world->RegisterScene("Level", [&](World& w) {
        w.CreateGameObject("Before")->AddComponent<Probe>();
        // The exception is caught inside the builder, so the build carries on. Had it left the
        // lambda, After would not have been created.
        EXPECT_THROW(w.Instantiate(*w.resources().LoadPrefab("Bad/Radius")), ContentError);
        w.CreateGameObject("After")->AddComponent<Probe>();
    });
    world->LoadSceneNow("Level");
    step();
    // The neighbours go through their full start and first Update, so the failed copy did not
    // disturb the objects made before and after it.
    EXPECT_EQ(journalOf("Before"),
              (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    EXPECT_EQ(journalOf("After"), journalOf("Before"));
    // Before and After; the half-made "A" is not among the roots.
    EXPECT_EQ(world->activeScene().roots.size(), 2u);
}

TEST_F(Templates, MissingTemplateIsNotFoundAndDistinctFromMalformed) {
    // TryLoadPrefab returns null for a missing template, while LoadPrefab throws and names the
    // path asked for. Both throw when the file exists but is malformed, so null has a single
    // meaning.
    EXPECT_EQ(resources.TryLoadPrefab("Test/Missing"), nullptr);
    try {
        resources.LoadPrefab("Test/Missing");
        ADD_FAILURE() << "loaded";
    } catch (const NotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Test/Missing"), std::string::npos);
    }
    writeContent("templates/Test/Broken.json", "[1, 2");
    EXPECT_THROW(resources.TryLoadPrefab("Test/Broken"), ContentError);
    // EXPECT_THROW also accepts types derived from ContentError, so the load is repeated here to
    // rule out NotFoundError.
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
    // Both paths lead to files that exist: the first resolves to outside.json beside the content
    // folder, the second to Thing.json. The refusal therefore comes from the ".." and not from a
    // failed lookup.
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
    // LoadJson takes a path from the content root, with folder and extension, and needs the same
    // check as the template calls. exists answers false for such a path and does not throw, even
    // though the file is there.
    EXPECT_THROW(resources.LoadJson("templates/../../outside.json"), ContentError);
    EXPECT_FALSE(resources.exists("../outside.json"));
}

// A long game asks for a new level's template every level: only the last few stay parsed, the
// one asked for all along among them, and one let go is read again from its file.
TEST_F(Templates, OnlyTheTemplatesAskedForLatelyStayParsed) {
    PrefabRef thing = resources.LoadPrefab("Test/Thing");
    PrefabRef first;
    GameObject* early = nullptr;
    // Twice as many templates as may be kept, so the early ones must be dropped. The count is
    // checked after each round, because a cache trimmed only now and then could pass a check at
    // the end.
    for (size_t i = 0; i < 2 * platform::Resources::kKeptTemplates; ++i) {
        const std::string path = "Many/Level" + std::to_string(i);
        writeContent("templates/" + path + ".json",
                     R"({"name": "Level)" + std::to_string(i) + R"("})");
        PrefabRef level = resources.LoadPrefab(path);
        // The comma joins two assignments under the one if: both the template and a copy made from
        // it are remembered from the first round.
        if (i == 0) first = level, early = world->Instantiate(*level);
        // Asking for Thing in each round keeps it recently used, and the same pointer shows it was
        // not parsed again. A cache that dropped its oldest entry regardless of use would fail
        // here.
        EXPECT_EQ(resources.LoadPrefab("Test/Thing"), thing) << "asked for after " << path;
        EXPECT_LE(resources.cachedTemplates(), platform::Resources::kKeptTemplates) << path;
    }
    PrefabRef again = resources.LoadPrefab("Many/Level0");
    ASSERT_NE(again, nullptr);
    // A different pointer means that Level0 was parsed again from its file, which is still on
    // disk.
    EXPECT_NE(again, first) << "still held after a whole game of other templates";
    EXPECT_EQ(world->Instantiate(*again)->name(), "Level0");
    EXPECT_EQ(early->name(), "Level0");  // a copy made before it was let go is untouched
}
}  // namespace
}  // namespace enginetest
