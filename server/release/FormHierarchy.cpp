#include "server/release/FormHierarchy.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Chain = std::vector<ifr::FormKey>;

std::uint32_t code(const ifr::FormKey& key) {
  return static_cast<std::uint32_t>(key.formSet) << 16 | key.formId;
}

bool contains(const std::vector<ifr::FormKey>& keys, const ifr::FormKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// For each form, the entries that refer to it, in entry order.
std::unordered_map<std::uint32_t, std::vector<std::size_t>> referrersOf(
    const std::vector<CFormEntry>& entries) {
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> referrers;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    for (const auto& ref : entries[e].references) {
      auto& list = referrers[code(ref)];
      if (list.empty() || list.back() != e) list.push_back(e);
    }
  }
  return referrers;
}

// The first kept chain of each form.
std::unordered_map<std::uint32_t, const Chain*> chainIndex(const std::vector<Chain>& chains) {
  std::unordered_map<std::uint32_t, const Chain*> index;
  for (const auto& chain : chains) index.emplace(code(chain.front()), &chain);
  return index;
}

}  // namespace

HRESULT CFormHierarchy::LongestChains(const std::vector<CFormEntry>& entries, std::vector<Chain>& kept) {
  const auto referrers = referrersOf(entries);
  std::unordered_map<std::uint32_t, bool> headed;
  std::size_t work = 0;
  for (const auto& entry : entries) {
    if (!headed.emplace(code(entry.key), true).second) continue;
    std::vector<Chain> chains{{entry.key}};
    // Only a chain that changed in the last pass can grow in the next one.
    std::vector<std::size_t> changed{0};
    while (!changed.empty()) {
      std::vector<std::size_t> next;
      for (const std::size_t c : changed) {
        const auto found = referrers.find(code(chains[c].back()));
        if (found == referrers.end()) continue;
        const Chain base = chains[c];
        bool extended = false;
        for (const std::size_t e : found->second) {
          const ifr::FormKey& key = entries[e].key;
          work += base.size();
          if (work > kMaxWork || base.size() >= kMaxChainLength) return E_FAIL;
          if (contains(base, key)) continue;
          if (!extended) {
            chains[c].push_back(key);
            next.push_back(c);
            extended = true;
          } else {
            Chain copy = base;
            copy.push_back(key);
            chains.push_back(std::move(copy));
            next.push_back(chains.size() - 1);
          }
        }
      }
      changed = std::move(next);
    }
    std::size_t longest = 0;
    for (std::size_t c = 1; c < chains.size(); ++c)
      if (chains[c].size() > chains[longest].size()) longest = c;
    kept.push_back(std::move(chains[longest]));
  }
  return S_OK;
}

void CFormHierarchy::PruneReferences(std::vector<CFormEntry>& entries, const std::vector<Chain>& chains) {
  const auto index = chainIndex(chains);
  for (std::size_t a = 0; a < entries.size(); ++a) {
    auto& refs = entries[a].references;
    for (std::size_t i = 0; i < refs.size();) {
      const ifr::FormKey target = refs[i];
      const auto found = index.find(code(target));
      bool drop = false;
      if (found != index.end()) {
        const Chain& chain = *found->second;
        if (chain.size() == 1 || !(chain[1] == entries[a].key)) {
          drop = true;
        } else {
          // Of several forms with one key, only the last keeps the reference.
          for (std::size_t b = a + 1; b < entries.size() && !drop; ++b)
            drop = entries[b].key == entries[a].key && contains(entries[b].references, target);
        }
      }
      if (drop) {
        std::erase(refs, target);
        i = 0;
      } else {
        ++i;
      }
    }
  }
}

namespace {

// Places each entry that no form refers to at the top, and below each entry
// the entries it refers to. Without a model it only walks, for the depth
// limit: the walk visits the same entries in the same order either way.
class Placer {
 public:
  Placer(std::vector<CFormEntry>& entries, CMFGroupList* model)
      : entries_(entries), model_(model), placed_(entries.size()) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
      byKey_[code(entries[e].key)].push_back(e);
      for (const auto& ref : entries[e].references) referenced_.emplace(code(ref), true);
    }
  }

  HRESULT PlaceAll() {
    // Which entries are at the top is settled before any is placed.
    std::vector<bool> top(entries_.size());
    for (std::size_t e = 0; e < entries_.size(); ++e) top[e] = !referenced_.contains(code(entries_[e].key));
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      if (!top[e]) continue;
      const HRESULT placed = Place(e, nullptr, 0);
      if (FAILED(placed)) return placed;
    }
    return S_OK;
  }

 private:
  // Moves the entry's group under its parent (into the model at depth 0) and
  // places its children below it.
  HRESULT Place(std::size_t e, CMFGroup* parent, std::size_t depth) {
    if (placed_[e]) return S_OK;  // already placed elsewhere
    if (depth > CFormHierarchy::kMaxChainLength) return E_FAIL;
    placed_[e] = true;
    CFormEntry& entry = entries_[e];
    CMFGroup* group = entry.group.get();
    if (model_) {
      if (!group) return E_POINTER;
      if (depth == 0) {
        model_->Add(std::move(entry.group));
      } else {
        const HRESULT hr = parent->AddSubgroup(std::move(entry.group));
        if (FAILED(hr)) return hr;
      }
    }
    for (const auto& ref : entry.references) {
      const auto found = byKey_.find(code(ref));
      if (found == byKey_.end()) continue;
      for (const std::size_t child : found->second) {
        const HRESULT hr = Place(child, group, depth + 1);
        if (FAILED(hr)) return hr;
      }
    }
    return S_OK;
  }

  std::vector<CFormEntry>& entries_;
  CMFGroupList* model_;
  std::vector<bool> placed_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> byKey_;
  std::unordered_map<std::uint32_t, bool> referenced_;
};

}  // namespace

HRESULT CFormHierarchy::Build(std::vector<CFormEntry>& entries, CMFGroupList& groups) {
  std::vector<Chain> chains;
  const HRESULT hr = LongestChains(entries, chains);
  if (FAILED(hr)) return hr;
  PruneReferences(entries, chains);
  return Placer(entries, &groups).PlaceAll();
}

HRESULT CFormHierarchy::Check(std::vector<CFormEntry> entries) {
  std::vector<Chain> chains;
  const HRESULT hr = LongestChains(entries, chains);
  if (FAILED(hr)) return hr;
  PruneReferences(entries, chains);
  return Placer(entries, nullptr).PlaceAll();
}
