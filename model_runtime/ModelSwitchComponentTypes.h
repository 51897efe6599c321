#pragma once
// Template types of the model switches: the quality parts, the show-or-hide tools, the status
// switches of secondary-motion parts and the bone group names (docs/model-runtime.md).
namespace ModelSwitchComponentTypes {
void Register();
}
