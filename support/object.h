#pragma once

namespace qide {

// Root of the system's classes. Its destructor is the one virtual operation
// every class shares, so an owner can release any object through a base
// pointer.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  TObject(TObject&&) = default;
  TObject& operator=(TObject&&) = default;
  virtual ~TObject() = default;
};

}  // namespace qide
