/*
 * Layers sit in a vector in push order and are found by handle, not position, so erasing one from
 * the middle leaves the other handles valid.
 */
#include "term/screen_layers.h"

#include <algorithm>
#include <utility>

namespace qide {

uint32_t TScreenLayers::Push(TDraw draw) {
  const uint32_t handle = next_handle_++;
  layers_.push_back({handle, std::move(draw)});
  return handle;
}

void TScreenLayers::Remove(uint32_t handle) {
  const auto at =
      std::find_if(layers_.begin(), layers_.end(), [handle](const TLayer& l) { return l.Handle == handle; });
  if (at != layers_.end()) {
    layers_.erase(at);
  }
}

void TScreenLayers::DrawAll() const {
  for (const TLayer& layer : layers_) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (layer.Draw) {
      layer.Draw();
    }
  }
}

}  // namespace qide
