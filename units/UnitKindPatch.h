#pragma once
// Replacement-slot tests of the unit kinds' own operations: each kind has its own table, so a
// script can replace, say, the monster's InitTemplateData without touching the base's.
#include "lua/LuaPatch.h"

// The replacement-slot test of a kind's own operation.
#define KIND_OP_ENUM(n) k##n,
#define KIND_OP_NAME(n) #n,
