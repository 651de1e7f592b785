/*
 * Supplies the new group nodes that loading a list fills.
 */
#include "server/setup/GroupList.h"

#include "server/setup/GroupNode.h"

HRESULT CGroupList::NewElement(IGroupNode** ppElement) { return CGroupNode::CreateInstance(ppElement); }
