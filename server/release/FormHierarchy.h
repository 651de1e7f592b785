#pragma once
// Nests the groups of the forms under the forms that refer to them. Each form
// stays under the parent on its longest chain of referring forms; a form
// referred to only from a cycle that nothing else reaches is left out. The
// limits depend only on the entries' keys and references, so they can be
// checked without groups.

#include <vector>

#include "platform/HResult.h"
#include "server/release/FormEntry.h"
#include "server/release/MFGroupList.h"
#include "server/release/ReleaseLimits.h"

class CFormHierarchy {
 public:
  // Chains longer than this, or more work than this, fail the build: they
  // come only from hostile files, and would otherwise exhaust time or stack.
  static constexpr std::size_t kMaxChainLength = ReleaseLimits::FormNesting;
  static constexpr std::size_t kMaxWork = std::size_t{1} << 22;

  // Moves the groups of the placed entries into the list (top-level groups)
  // and into their parents' subgroup lists. E_FAIL past the limits above.
  static HRESULT Build(std::vector<CFormEntry>& entries, CMFGroupList& groups);
  // Build's limits on entries without groups: E_FAIL exactly where Build
  // would fail on entries of these keys and references.
  static HRESULT Check(std::vector<CFormEntry> entries);

  // The chains alone, one per distinct form: [form, its parent, its grandparent, ...].
  static HRESULT LongestChains(const std::vector<CFormEntry>& entries,
                               std::vector<std::vector<ifr::FormKey>>& chains);
  // Drops every reference that does not follow a form's longest chain.
  static void PruneReferences(std::vector<CFormEntry>& entries,
                              const std::vector<std::vector<ifr::FormKey>>& chains);
};
