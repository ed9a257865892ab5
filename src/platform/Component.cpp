/*
 * Turns changes of the enabled flag into OnEnable and OnDisable calls and hands timed work to the
 * world's scheduler. Each request to the scheduler carries this component as its owner. The world
 * is reached through gameObject_, which GameObject::attach sets, so a component must be attached
 * before it schedules anything.
 */
#include "platform/Component.h"

#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "platform/World.h"

namespace platform {

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // While the object is inactive or the component has not awoken, only the flag changes and no
    // hook runs.
    if (!gameObject_->activeInHierarchy() || !awoken_) return;
    if (on && !enabledCalled_) {
        // Set before the hook runs, so a setEnabled call made inside OnEnable already finds the
        // pair open.
        enabledCalled_ = true;
        guarded("OnEnable", this, [this] { OnEnable(); });
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        guarded("OnDisable", this, [this] { OnDisable(); });
    }
}

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> fn) {
    world().scheduler().invoke(this, std::move(name), delaySeconds, -1.0f, std::move(fn),
                               world().time());
}

void Component::InvokeRepeating(std::string name, float delaySeconds, float repeatSeconds,
                                std::function<void()> fn) {
    world().scheduler().invoke(this, std::move(name), delaySeconds, repeatSeconds, std::move(fn),
                               world().time());
}

void Component::CancelInvoke(const std::string& name) {
    world().scheduler().cancel(this, &name);
}
void Component::CancelInvoke() {
    world().scheduler().cancel(this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
    return world().scheduler().isInvoking(this, name);
}

void Component::StartCoroutine(Co co) {
    world().scheduler().start(this, std::move(co), world().time());
}
void Component::StopAllCoroutines() {
    world().scheduler().stopAll(this);
}

}  // namespace platform
