#pragma once
// The built-in module "pb" (proto2 records over libprotobuf's descriptors and reflection):
//   pb.load(descriptorSetBytes) -> true | false, message   a serialized FileDescriptorSet
//   pb.encode(typeName, table) -> bytes                    raises on any error
//   pb.decode(typeName, bytes) -> table | nil, message     nil, message for malformed bytes
// Type names are full names ("pkg.Msg"; a leading "." is accepted). Decoded tables hold the
// fields present in the bytes; an absent singular field reads its proto2 default through the
// table's metatable (rawget tells presence), an absent repeated field reads as a shared empty
// read-only list, an absent message field is nil. Enumerations decode as value names and encode
// from names or numbers; 64-bit integers follow the bridge's integer rules.
#include <lua.hpp>

namespace LuaPbModule {
int Open(lua_State* L);
}
