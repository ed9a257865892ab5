// Trigger contacts through collider components: one begin per pair of colliders while a
// stroke's edge collider is replaced every frame, a segment that jumps over a small trigger
// still meets it, contacts of the points added up to a frame arrive before that frame's Update,
// and a pair needs a Rigidbody2D on one side.
#include "EngineFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/WorldColliders.h"

namespace enginetest {
namespace {

// Notes "self<-other" for every trigger contact that begins.
class Contacts : public Component {
  public:
    void OnTriggerEnter2D(Collider2D* other) override {
        journal().push_back(gameObject()->name() + "<-" + other->gameObject()->name());
    }
};

// A stroke: appends the next scripted point each Update and replaces the collider's points.
class Grower : public Component {
  public:
    std::vector<Vec2> script;
    std::vector<Vec2> points;
    void Update() override {
        if (next_ >= script.size()) return;
        points.push_back(script[next_++]);
        GetComponent<EdgeCollider2D>()->SetPoints(points);
        journal().push_back("Stroke.Update " + std::to_string(points.size()));
    }

  private:
    size_t next_ = 0;
};

class Physics : public EngineFixture {
  protected:
    GameObject* waypoint(Vec2 at, float radius) {
        GameObject* go = make("Waypoint");
        go->setLocalPosition(at);
        go->AddComponent<CircleCollider2D>()->setRadius(radius);
        go->AddComponent<Contacts>();
        return go;
    }
    // A stroke object as the game makes it: body, edge collider, growing script.
    Grower* stroke(std::vector<Vec2> script, bool body = true) {
        GameObject* go = make("Stroke");
        if (body) go->AddComponent<Rigidbody2D>();
        go->AddComponent<EdgeCollider2D>();
        go->AddComponent<Contacts>();
        auto* g = go->AddComponent<Grower>();
        g->script = std::move(script);
        return g;
    }
};

TEST_F(Physics, WaypointBeginsOnceWhileTheStrokeIsReplacedTwentyTimes) {
    waypoint({0, 0}, 0.5f);
    // Pressed twice at the same point, as a stroke starts, then 20 more points inside.
    std::vector<Vec2> script{{-0.4f, 0}, {-0.4f, 0}};
    for (int i = 1; i <= 20; ++i) script.push_back({-0.4f + 0.04f * static_cast<float>(i), 0.1f});
    stroke(script);
    step(30);
    EXPECT_EQ(journalCount("Stroke.Update 22"), 1);
    EXPECT_EQ(journalCount("Waypoint<-Stroke"), 1);
    EXPECT_EQ(journalCount("Stroke<-Waypoint"), 1);
}

TEST_F(Physics, SegmentJumpingOverASmallTriggerMeetsIt) {
    GameObject* box = make("Box");
    box->setLocalPosition({0, 1});
    box->AddComponent<BoxCollider2D>()->setSize({0.05f, 0.05f});
    box->AddComponent<Contacts>();
    waypoint({0, 0}, 0.05f);
    // One frame's new segment runs from x = -3 to x = 3 across both.
    stroke({{-3, 0}, {3, 0}, {3, 1}, {-3, 1}});
    step(6);
    EXPECT_EQ(journalCount("Waypoint<-Stroke"), 1);
    EXPECT_EQ(journalCount("Box<-Stroke"), 1);
}

TEST_F(Physics, ContactsOfPointsAddedBeforeAFrameArriveBeforeItsUpdate) {
    waypoint({0, 0}, 0.3f);
    stroke({{-2, 0}, {-1, 0}, {0, 0}, {1, 0}});
    step(6);
    // The third point (inside) comes in an Update; its contact opens the next frame.
    std::vector<std::string> want{"Stroke.Update 1",  "Stroke.Update 2",  "Stroke.Update 3",
                                  "Waypoint<-Stroke", "Stroke<-Waypoint", "Stroke.Update 4"};
    EXPECT_EQ(journal(), want);
}

TEST_F(Physics, APairNeedsARigidbody2DOnOneSide) {
    enum class Body { None, Stroke, StrokeParent, Waypoint };
    const std::pair<Body, int> cases[] = {
        {Body::None, 0}, {Body::Stroke, 1}, {Body::StrokeParent, 1}, {Body::Waypoint, 1}};
    for (auto [body, begins] : cases) {
        SCOPED_TRACE(static_cast<int>(body));
        journal().clear();
        GameObject* parent = make("Holder");
        GameObject* w = make("Waypoint");
        // Bodies go on before the colliders, as a template builds them.
        if (body == Body::StrokeParent) parent->AddComponent<Rigidbody2D>();
        if (body == Body::Waypoint) w->AddComponent<Rigidbody2D>();
        w->AddComponent<CircleCollider2D>();
        w->AddComponent<Contacts>();
        GameObject* s = make("Stroke", parent);
        if (body == Body::Stroke) s->AddComponent<Rigidbody2D>();
        s->AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0}});
        step(3);
        EXPECT_EQ(journalCount("Waypoint<-Stroke"), begins);
        world->Destroy(parent);
        world->Destroy(w);
        step();
    }
}

// AddPoint is SetPoints with one more point, also across a move of the object, an offset and a
// SetPoints in between.
TEST_F(Physics, AddedPointsEndWhereTheWholeListWouldPutThem) {
    GameObject* a = make("Added");
    GameObject* b = make("Replaced");
    auto* added = a->AddComponent<EdgeCollider2D>();
    auto* replaced = b->AddComponent<EdgeCollider2D>();
    added->offset = replaced->offset = {0.25f, 0};
    std::vector<Vec2> points{{0, 0}};
    added->SetPoints(points);
    replaced->SetPoints(points);
    auto expectSame = [&] {
        step();
        Bounds x = added->bounds(), y = replaced->bounds();
        EXPECT_NEAR(x.min.x, y.min.x, 1e-5f);
        EXPECT_NEAR(x.min.y, y.min.y, 1e-5f);
        EXPECT_NEAR(x.max.x, y.max.x, 1e-5f);
        EXPECT_NEAR(x.max.y, y.max.y, 1e-5f);
        EXPECT_EQ(added->points(), replaced->points());
    };
    auto grow = [&](Vec2 p) {
        points.push_back(p);
        added->AddPoint(p);
        replaced->SetPoints(points);
    };
    grow({1, 0});
    expectSame();
    grow({1, 1});
    grow({2, 1});
    expectSame();
    // The objects move and scale while the stroke grows: earlier points move with them.
    for (GameObject* go : {a, b}) {
        go->setLocalPosition({1, -1});
        go->setLocalScale({2, 2, 1});
    }
    grow({2, -3});
    expectSame();
    points = {{-1, -1}, {-2, -2}};
    added->SetPoints(points);
    replaced->SetPoints(points);
    grow({-3, 0});
    expectSame();
    EXPECT_NEAR(added->bounds().min.x, 1 + 2 * (-3 + 0.25f), 1e-4f);
}

TEST_F(Physics, ColliderBoundsFollowTheirObject) {
    GameObject* go = make("Circle");
    go->setLocalPosition({2, 1});
    go->setLocalScale({2, 2, 1});
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->setRadius(0.25f);
    circle->offset = {0.5f, 0};
    step();
    Bounds b = circle->bounds();
    EXPECT_NEAR(b.min.x, 2.5f, 1e-4f);
    EXPECT_NEAR(b.max.x, 3.5f, 1e-4f);
    EXPECT_NEAR(b.min.y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max.y, 1.5f, 1e-4f);
    go->setLocalPosition({-2, 0});
    step();
    EXPECT_NEAR(circle->bounds().center().x, -1, 1e-4f);
}

TEST_F(Physics, EachWorldHasItsOwnColliders) {
    // A query before any collider woke finds nothing and does not break the first one.
    EXPECT_FALSE(physics::collisionWorld(*world).rayCast({0, 1}, {0, -1}));
    waypoint({0, 0}, 0.5f);
    step();
    auto hit = physics::collisionWorld(*world).rayCast({0, 1}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(physics::colliderById(*world, hit->collider)->gameObject()->name(), "Waypoint");

    World other(WorldServices{&clock, &device, &settings, &resources, &audio, &input});
    EXPECT_FALSE(physics::collisionWorld(other).rayCast({0, 1}, {0, -1}));
    EXPECT_EQ(physics::colliderById(other, hit->collider), nullptr);
}

}  // namespace
}  // namespace enginetest
