/*
 * Keeps a scroll offset and a pool of row objects in step. Update() turns a drag, and the fling
 * after it, into offset_; layout() then gives each index in the visible window a row object,
 * taking free ones from the pool before it makes new ones. The setters end in the same layout(): a
 * full one reloads the rows in view, a partial one moves them and loads just those that came into
 * view. Code that changes offset_ clamps it to the range from 0 to maxScrollOffset() before the
 * rows are placed.
 */
#include "platform/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/ui/UI.h"

namespace platform {

void ScrollList::SetRowCount(int count) {
    rowCount_ = std::max(0, count);
    // A shorter list pulls the offset back: 10 rows of 160 in a box 1000 high allow at most 600.
    offset_ = std::clamp(offset_, 0.0f, maxScrollOffset());
    layout(true);
}

void ScrollList::ReloadData() {
    layout(true);
}

float ScrollList::maxScrollOffset() const {
    return std::max(0.0f, static_cast<float>(rowCount_) * rowHeight - viewportSize.y);
}

void ScrollList::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxScrollOffset());
    // Ends a fling in progress, which would otherwise carry the list away from the new position.
    velocity_ = 0;
    layout(false);
}

// Brings the row's upper edge to the top of the box; near the end of the list the clamp leaves it
// lower.
void ScrollList::ScrollToRow(int rowIndex) {
    SetScrollOffset(static_cast<float>(rowIndex) * rowHeight);
}

GameObject* ScrollList::rowObject(int rowIndex) const {
    for (const auto& r : rows_)
        if (r.index == rowIndex && r.object) return r.object.get();
    return nullptr;
}

GameObject* ScrollList::makeRow() {
    GameObject* go = nullptr;
    if (rowTemplate)
        go = world().Instantiate(*rowTemplate, gameObject());
    else if (rowFactory)
        go = rowFactory(gameObject());
    if (go && go->parent() != gameObject()) go->setParent(gameObject(), false);
    return go;
}

void ScrollList::layout(bool reloadAll) {
    // A row height of zero, below zero or NaN would break the divisions that follow.
    if (!gameObject() || !(rowHeight > 0)) return;
    const int first = static_cast<int>(std::floor(offset_ / rowHeight));
    // The extra row covers the case where both the top and the bottom row are cut: 1000 / 160
    // rounds up to 7, plus 1 is 8. At offset 200 the window is then rows 1 to 8, with last = 9.
    const int fit = static_cast<int>(std::ceil(viewportSize.y / rowHeight)) + 1;
    const int last = std::min(rowCount_, first + fit);  // exclusive

    // Rows whose object is gone leave the pool first, because the loops below use r.object without
    // a check.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.object; }),
                rows_.end());
    // Rows that still show an index in view keep it; the others are free for reuse.
    std::vector<bool> shown(static_cast<size_t>(std::max(0, last - first)), false);
    std::vector<size_t> free;
    for (size_t k = 0; k < rows_.size(); ++k) {
        Row& r = rows_[k];
        if (!reloadAll && r.index >= first && r.index < last) {
            shown[static_cast<size_t>(r.index - first)] = true;
        } else {
            // An index of -1 marks the row as free; if no index claims it below, the last loop
            // hides it.
            r.index = -1;
            free.push_back(k);
        }
    }
    size_t nextFree = 0;
    for (int i = first; i < last; ++i) {
        if (shown[static_cast<size_t>(i - first)]) continue;
        size_t k;
        if (nextFree < free.size()) {
            k = free[nextFree++];
        } else {
            GameObject* go = makeRow();
            // Without a new object the loop ends early, and the rows that already have an index
            // are still placed.
            if (!go) break;
            rows_.push_back({go, -1});
            k = rows_.size() - 1;
        }
        // The reference is taken after push_back, which may move the vector's elements.
        Row& row = rows_[k];
        row.index = i;
        if (!row.object->activeSelf()) row.object->SetActive(true);
        for (auto& c : row.object->components())
            if (auto* reload = dynamic_cast<ScrollRow*>(c.get())) reload->ReloadRow(*this, i);
    }
    for (auto& r : rows_) {
        if (r.index < 0) {
            if (r.object->activeSelf()) r.object->SetActive(false);
            continue;
        }
        // y runs upwards from the box's centre. With a height of 1000, rows of 160 and offset 0,
        // row 0 is centred at 500 - 80 = 420; at offset 160 row 1 takes that place.
        float y = viewportSize.y / 2 - (static_cast<float>(r.index) + 0.5f) * rowHeight + offset_;
        Vec3 p = r.object->localPosition();
        r.object->setLocalPosition({p.x, y, p.z});
    }
}

bool ScrollList::pointerInside() const {
    Vec3 p = world().camera().ScreenToWorldPoint(world().input().mousePosition());
    Bounds b = uiWorldBounds(*gameObject(), viewportSize);
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

float ScrollList::pointerCanvasY() const {
    Vec3 p = world().camera().ScreenToWorldPoint(world().input().mousePosition());
    // Dividing by the world scale gives canvas pixels, the unit of offset_. Only differences
    // between two results are used, so the list's own position does not matter.
    float scale = gameObject()->lossyScale().y;
    return scale != 0 ? p.y / scale : p.y;
}

void ScrollList::Update() {
    const Input& in = world().input();
    const float dt = world().time().unscaledDeltaTime;
    const float before = offset_;
    if (in.GetMouseButtonDown() && pointerInside()) {
        dragging_ = true;
        velocity_ = 0;
        lastPointerY_ = pointerCanvasY();
    } else if (dragging_ && in.GetMouseButton()) {
        float y = pointerCanvasY();
        // Moving the pointer up gives a positive delta, which raises the offset and brings later
        // rows into view.
        float delta = y - lastPointerY_;
        lastPointerY_ = y;
        offset_ = std::clamp(offset_ + delta, 0.0f, maxScrollOffset());
        // Smoothed, so one uneven frame does not decide the fling.
        if (dt > 0) velocity_ = 0.6f * velocity_ + 0.4f * (delta / dt);
    } else {
        if (dragging_) dragging_ = false;
        if (velocity_ != 0 && dt > 0) {
            offset_ += velocity_ * dt;
            // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135 a
            // speed of 1000 falls to 135 after one second, however many frames that takes.
            velocity_ *= std::pow(decelerationRate, dt);
            // The decay alone only approaches zero, so a speed below 1 canvas pixel per second is
            // treated as a stop.
            if (std::abs(velocity_) < 1.0f) velocity_ = 0;
            if (offset_ <= 0 || offset_ >= maxScrollOffset()) {
                offset_ = std::clamp(offset_, 0.0f, maxScrollOffset());
                velocity_ = 0;
            }
        }
    }
    if (offset_ != before) layout(false);
}

void ScrollList::Start() {
    layout(true);
}

}  // namespace platform
