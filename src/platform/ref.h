#pragma once
// Scene references: the fields through which components reach the widgets, pictures and other
// components that the scene hands them. A Ref knows the name of its field, and `->` and `*` on
// a missing object raise NullFault naming it ("missing reference: cardPanel"); a RefArray's
// `[i]` raises IndexFault for an index outside the array ("index 16 out of range for
// beansToggles of size 16") and its elements fault on `->` as "beansToggles[3]". The fault ends
// the operation in progress at its dispatch boundary (see fault.h), so game code can read like
// the rules it implements:
//
//   cardPanel->SetActive(true);
//   beansToggles[i]->SetIsOn(false);
#include <cstddef>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace platform {

template <class T>
class Ref {
 public:
  // The name is the field's own: it is what a fault reports.
  explicit Ref(const char* name) : name_(name) {}
  Ref(const char* name, T* object) : name_(name), object_(object) {}
  Ref(const Ref&) = default;
  // Assigning keeps this field's name and takes only the object.
  Ref& operator=(const Ref& other) {
    object_ = other.object_;
    return *this;
  }
  Ref& operator=(T* object) {
    object_ = object;
    return *this;
  }

  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const Ref& r, std::nullptr_t) { return r.object_ == nullptr; }
  friend bool operator==(const Ref& r, const T* p) { return r.object_ == p; }
  const char* name() const { return name_; }

 private:
  T& Checked() const {
    if (object_ == nullptr) throw NullFault(std::string("missing reference: ") + name_);
    return *object_;
  }

  const char* name_;
  T* object_ = nullptr;
};

// An array of scene references. Its size is the scene's; an index outside it is a fault.
template <class T>
class RefArray {
 public:
  // One element, as `[i]` gives it: `->` on a missing object names "field[i]".
  class Element {
   public:
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

   private:
    friend class RefArray;
    Element(const char* name, std::size_t index, T* object)
        : name_(name), index_(index), object_(object) {}
    T& Checked() const {
      if (object_ == nullptr) {
        throw NullFault(std::string("missing reference: ") + name_ + "[" +
                        std::to_string(index_) + "]");
      }
      return *object_;
    }
    const char* name_;
    std::size_t index_;
    T* object_;
  };

  explicit RefArray(const char* name) : name_(name) {}
  RefArray(const RefArray&) = default;
  RefArray& operator=(const RefArray& other) {
    objects_ = other.objects_;
    return *this;
  }
  RefArray& operator=(std::vector<T*> objects) {
    objects_ = std::move(objects);
    return *this;
  }

  Element operator[](long long index) const {
    return Element(name_, static_cast<std::size_t>(index), At(objects_, index, name_));
  }

  std::size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  void push_back(T* object) { objects_.push_back(object); }
  void clear() { objects_.clear(); }
  // The raw pointers, for code that lays the scene out or inspects it.
  const std::vector<T*>& objects() const { return objects_; }
  const char* name() const { return name_; }

 private:
  const char* name_;
  std::vector<T*> objects_;
};

}  // namespace platform
