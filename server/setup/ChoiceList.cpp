#include "server/setup/ChoiceList.h"

#include "server/setup/ChoiceNode.h"

HRESULT CChoiceList::NewElement(IChoiceNode** ppElement) { return CChoiceNode::CreateInstance(ppElement); }

HRESULT CChoiceList::put_Valid(VARIANT_BOOL newVal) {
  m_bValid = newVal;
  return S_OK;
}
