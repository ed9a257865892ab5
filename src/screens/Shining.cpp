#include "screens/Shining.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/World.h"

void Shining::Awake() {
    image = gameObject()->GetComponent<platform::Image>();
    sprite = gameObject()->GetComponent<platform::SpriteRenderer>();
}

void Shining::OnEnable() {
    if (image) StartCoroutine(Shine());
    if (sprite) StartCoroutine(Shine2());
}

platform::Co Shining::Shine() {
    return sweep(&image->material);
}

platform::Co Shining::Shine2() {
    return sweep(&sprite->material);
}

// The material belongs to a component of this object; the sequence ends with the object's
// activity, so it never outlives it.
platform::Co Shining::sweep(platform::Material* material) {
    for (;;) {
        material->SetFloat("_Width", width);
        float t = 0;
        float speed = 1.0f / shiningTime;
        while (t <= shiningTime) {
            t += world().time().deltaTime;
            material->SetFloat("_TimeController", std::clamp(t * speed, 0.0f, 1.0f));
            co_await platform::nextFrame();
        }
        co_await platform::wait(waitForSeconds);
        material->SetFloat("_Width", 0.0f);
    }
}
