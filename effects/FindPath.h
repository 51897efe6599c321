#pragma once
// Path-finding component of test scenes. Its start and per-frame hooks are empty: the search was
// never written, so placing it in a scene does nothing.
#include "engine/Component.h"

class FindPath : public Behaviour {
    ENGINE_COMPONENT(FindPath)
    ENGINE_CLONEABLE(FindPath)
};
