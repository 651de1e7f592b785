#pragma once
// The server's object map: one entry per class of the type library, in its
// order, with the class factory's creation function where the class exists.

#include <vector>

#include "platform/ComModule.h"

std::vector<ObjectMapEntry> serverObjectMap();
