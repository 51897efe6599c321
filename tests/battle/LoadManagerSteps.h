#pragma once
// The load manager's fixed step and its removal, for tests whose other headers (the sockets')
// cannot sit beside the resource headers in one file.
namespace LoadManagerSteps {
void Step();
void Drop();
}  // namespace LoadManagerSteps
