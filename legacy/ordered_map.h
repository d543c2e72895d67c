#pragma once
// A map that keeps its entries in insertion order, as the previous version's tables did.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zandrel::legacy {

template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const std::string& key) const { return index_.count(key) > 0; }
  // Adds a new entry; false (and nothing changed) when the key is already there.
  bool Add(const std::string& key, V value) {
    if (Contains(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  // Adds or replaces.
  V& Set(const std::string& key, V value) {
    if (V* v = Find(key)) return *v = std::move(value);
    Add(key, std::move(value));
    return entries_.back().second;
  }
  bool Remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace Zandrel::legacy
