/*
 * Builds UI objects in steps: node makes a placed object, image, panel and text each add one
 * component to such a node, and button adds a click action to an image. The component helpers
 * return the component and the others the object, so the caller can go on setting it up.
 */
#include "screens/UiBuild.h"

namespace ui {

GameObject* node(GameObject* parent, const std::string& name, Vec2 pos) {
    // The parent must not be null, since its world creates the object.
    GameObject* go = parent->world().CreateGameObject(name, parent);
    go->layer = GameObject::kUILayer;
    go->setLocalPosition({pos.x, pos.y, 0});
    return go;
}

platform::Image* image(GameObject* parent, const std::string& name, const std::string& sprite,
                       Vec2 pos, Vec2 size, bool raycast) {
    auto* img = node(parent, name, pos)->AddComponent<platform::Image>();
    img->sprite = sprite;
    img->size = size;
    img->raycastTarget = raycast;
    return img;
}

platform::Image* panel(GameObject* parent, const std::string& name, Color color, Vec2 pos,
                       Vec2 size) {
    auto* img = node(parent, name, pos)->AddComponent<platform::Image>();
    img->color = color;
    img->size = size;
    img->raycastTarget = true;
    return img;
}

platform::Text* text(GameObject* parent, const std::string& name, const std::string& value,
                     Vec2 pos, float fontSize, uint32_t color, Vec2 box) {
    auto* t = node(parent, name, pos)->AddComponent<platform::Text>();
    t->text = value;
    t->fontSize = fontSize;
    t->color = Color::rgb(color);
    t->size = box;
    return t;
}

GameObject* button(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                   Vec2 size, std::function<void()> onClick) {
    // Raycasts are switched on here, as image leaves them off by default and a button has to
    // receive presses.
    auto* img = image(parent, name, sprite, pos, size, true);
    auto* b = img->gameObject()->AddComponent<platform::Button>();
    b->onClick = std::move(onClick);
    return img->gameObject();
}

}  // namespace ui
