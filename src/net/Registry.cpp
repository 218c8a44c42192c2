/*
 * Each record sits in a plain vector, found by linear search on the key field. Add, Put, Remove
 * and Find all start from IndexOf, where a result equal to the size means absent.
 */
#include "net/Registry.h"

std::size_t Registry::IndexOf(const std::string& address) const {
  std::size_t i = 0;
  while (i < records_.size() && records_[i].*key_ != address) ++i;
  return i;
}

bool Registry::Add(const ToFrom& record) {
  if (IndexOf(record.*key_) != records_.size()) return false;
  records_.push_back(record);
  return true;
}

void Registry::Put(const ToFrom& record) {
  const std::size_t i = IndexOf(record.*key_);
  if (i == records_.size()) {
    records_.push_back(record);
  } else {
    records_[i] = record;
  }
}

bool Registry::Remove(const std::string& address) {
  const std::size_t i = IndexOf(address);
  if (i == records_.size()) return false;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

// The pointer leads into the vector, so use it before the next change to the registry.
const ToFrom* Registry::Find(const std::string& address) const {
  const std::size_t i = IndexOf(address);
  return i == records_.size() ? nullptr : &records_[i];
}
