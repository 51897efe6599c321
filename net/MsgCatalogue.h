#pragma once
// The catalogue of message records that no native code builds or reads: the vocabulary of the
// servers for the areas the scripts handle themselves (they read these messages by buffer id).
// Every record is a class with its message type and creation defaults, read and written through
// the wire lists of net/RecordWire.h like the records native code reads.
#include "net/MsgCatalogueCombat.h"
#include "net/MsgCatalogueItems.h"
#include "net/MsgCatalogueLists.h"
#include "net/MsgCatalogueLogin.h"
#include "net/MsgCatalogueRelations.h"
#include "net/MsgCatalogueScreens.h"
