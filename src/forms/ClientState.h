#pragma once
// Process-wide switches the window framework reads; the start-up sets them.

namespace forms {

// Developer mode: shorter timed hints, no automatic map refresh.
bool IsInDevelopment();
void SetIsInDevelopment(bool on);

} // namespace forms
