#pragma once
// A registry of records kept by one of their addresses: the rooms a scan found (by `server`), a
// room's joined and ready players (by `client`). One list, in registration order, with look-up
// by address; an address is held at most once.
#include <cstddef>
#include <string>
#include <vector>

#include "net/ToFrom.h"

class Registry {
 public:
  explicit Registry(std::string ToFrom::*key) : key_(key) {}

  // Adds `record` at the end unless its address is held; whether it was added.
  bool Add(const ToFrom& record);
  // Replaces the record held under `record`'s address in its place, or adds it at the end.
  void Put(const ToFrom& record);
  // Takes the record of `address` out; whether there was one.
  bool Remove(const std::string& address);
  void Clear() { records_.clear(); }

  const ToFrom* Find(const std::string& address) const;
  bool Contains(const std::string& address) const { return Find(address) != nullptr; }

  const std::vector<ToFrom>& records() const { return records_; }
  // Read as the list it is, wherever a list of records is wanted.
  operator const std::vector<ToFrom>&() const { return records_; }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const ToFrom& operator[](std::size_t i) const { return records_[i]; }
  std::vector<ToFrom>::const_iterator begin() const { return records_.begin(); }
  std::vector<ToFrom>::const_iterator end() const { return records_.end(); }

 private:
  // The place of `address`'s record, or size() when none is held.
  std::size_t IndexOf(const std::string& address) const;

  std::string ToFrom::*key_;
  std::vector<ToFrom> records_;
};
