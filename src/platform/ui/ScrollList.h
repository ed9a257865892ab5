#pragma once
// A recycling vertical list: only the rows that fit in its box (plus one) exist; as the list
// scrolls they move and are reused, and each reused row is asked to show its new row index.
// Dragged with the pointer inside its box, it keeps moving after release and slows down;
// it stops at both ends. The renderer clips the rows to the box.
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Resources.h"

namespace platform {

class ScrollList;

// Implemented by a component on the row template's root.
class ScrollRow {
  public:
    virtual ~ScrollRow() = default;
    virtual void ReloadRow(ScrollList& list, int rowIndex) = 0;
};

class ScrollList : public Component {
  public:
    Vec2 viewportSize{900, 1000};  // canvas pixels, centred on this object
    float rowHeight = 160;         // canvas pixels
    // Scroll speed kept per second after release (Unity's default deceleration).
    float decelerationRate = 0.135f;
    // Rows come from the template when set, otherwise from the factory.
    PrefabRef rowTemplate;
    std::function<GameObject*(GameObject* parent)> rowFactory;

    int rowCount() const { return rowCount_; }
    // Sets the number of rows and reloads every row on screen.
    void SetRowCount(int count);
    void ReloadData();

    // Distance scrolled in canvas pixels; 0 shows the first row at the top.
    float scrollOffset() const { return offset_; }
    void SetScrollOffset(float offset);
    float maxScrollOffset() const;
    void ScrollToRow(int rowIndex);
    float velocity() const { return velocity_; }

    // The row object that shows `rowIndex` now, or nullptr when it is off screen.
    GameObject* rowObject(int rowIndex) const;
    // Row objects made so far (shown or parked).
    int pooledRowCount() const { return static_cast<int>(rows_.size()); }

    void Start() override;
    void Update() override;

  private:
    struct Row {
        Ref<GameObject> object;
        int index = -1;
    };
    void layout(bool reloadAll);
    GameObject* makeRow();
    bool pointerInside() const;
    float pointerCanvasY() const;

    int rowCount_ = 0;
    float offset_ = 0;
    float velocity_ = 0;
    bool dragging_ = false;
    float lastPointerY_ = 0;
    std::vector<Row> rows_;
};

}  // namespace platform
