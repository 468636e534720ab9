#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// What is on the screen, layer over layer in the order it was put there: the
// desktop or a window, the menu bar, a dialog, the widget running inside it.
// Each layer comes with the code that lays it out and draws it at the
// screen's current size, so that after the terminal changed size the whole
// picture is drawn again from the bottom up. A layer that keeps the screen
// under it (a box's snapshot, say) saves it again in that code, from what the
// layers below have just drawn: nothing saved at the old size is ever put
// back over the new layout.
namespace qide {

class TScreenLayers {
 public:
  using TDraw = std::function<void()>;

  // Puts a layer on top; the handle takes it off again.
  uint32_t Push(TDraw draw);
  // Takes the layer off, wherever it is; an unknown handle is ignored.
  void Remove(uint32_t handle);

  // Every layer, from the bottom up. A layer's code only draws: it neither
  // waits for keys nor adds or removes layers.
  void DrawAll() const;

  std::size_t Count() const { return layers_.size(); }

 private:
  struct TLayer {
    uint32_t Handle;
    TDraw Draw;
  };
  std::vector<TLayer> layers_;
  uint32_t next_handle_ = 1;
};

// A layer for as long as the object lives.
class TScreenLayer {
 public:
  TScreenLayer(TScreenLayers& layers, TScreenLayers::TDraw draw)
      : layers_(layers), handle_(layers.Push(std::move(draw))) {}
  ~TScreenLayer() { layers_.Remove(handle_); }
  TScreenLayer(const TScreenLayer&) = delete;
  TScreenLayer& operator=(const TScreenLayer&) = delete;

 private:
  TScreenLayers& layers_;
  uint32_t handle_;
};

}  // namespace qide
