#pragma once
// Something kept for each object of a scene, looked up by the object's place in creation
// order: one array, no hashing, no allocation once it has grown to the scene's size. Entries
// hold for one round (an update): Restart forgets them all at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace frontend {

template <class T>
class ObjectTable {
 public:
  // Forgets every entry.
  void Restart() {
    if (++round_ == 0) {  // after four billion rounds, the marks start again
      std::fill(marks_.begin(), marks_.end(), 0);
      round_ = 1;
    }
  }
  bool Has(const platform::GameObject* go) const {
    return go != nullptr && go->index() < marks_.size() && marks_[go->index()] == round_;
  }
  // The entry, or null.
  T* Find(const platform::GameObject* go) { return Has(go) ? &values_[go->index()] : nullptr; }
  const T* Find(const platform::GameObject* go) const {
    return Has(go) ? &values_[go->index()] : nullptr;
  }
  // The entry, made (as T{}) when there was none; `added` tells which.
  T& Get(const platform::GameObject* go, bool* added = nullptr) {
    const std::size_t i = go->index();
    if (i >= marks_.size()) {
      marks_.resize(i + 1, 0);
      values_.resize(i + 1);
    }
    const bool fresh = marks_[i] != round_;
    if (fresh) {
      marks_[i] = round_;
      values_[i] = T{};
    }
    if (added != nullptr) *added = fresh;
    return values_[i];
  }
  void Set(const platform::GameObject* go, const T& value) { Get(go) = value; }
  // Forgets one entry.
  void Erase(const platform::GameObject* go) {
    if (Has(go)) marks_[go->index()] = 0;
  }
  // Forgets everything and hands the room back.
  void Clear() {
    marks_.clear();
    values_.clear();
    round_ = 1;
  }

 private:
  std::vector<T> values_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t round_ = 1;
};

}  // namespace frontend
