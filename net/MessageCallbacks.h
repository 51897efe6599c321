#pragma once
// Handler types of the message hub. Both are comparable delegates (core/Delegate.h): a handler
// list removes "the same handler" by target object and operation.
#include <any>

#include "core/Delegate.h"

class ByteStreamBuff;

// A native handler of one received message; the buffer is only valid during the call.
using Callback_NetMessage_Handle = Delegate<void(ByteStreamBuff*)>;

// A listener of a game-logic event. The event's data is a std::any: any copyable value or none
// (an empty any); a listener reads it with std::any_cast, which checks the type instead of
// trusting it.
using Callback_GameLogic_Handle = Delegate<void(const std::any&)>;
