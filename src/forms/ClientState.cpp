/*
 * Holds the developer-mode switch in one file-local flag. It is false until SetIsInDevelopment
 * changes it.
 */
#include "ClientState.h"

namespace forms {

namespace {
bool g_isInDevelopment = false;
}

bool IsInDevelopment() { return g_isInDevelopment; }
void SetIsInDevelopment(bool on) { g_isInDevelopment = on; }

} // namespace forms
