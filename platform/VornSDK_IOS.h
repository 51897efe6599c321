#pragma once
// The iOS variant keeps every default of the base; nothing creates it.
#include "platform/BaseSDK.h"

class VornSDK_IOS : public BaseSDK {};
