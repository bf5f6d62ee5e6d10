#pragma once
// Accessibility interfaces of the setup controls and the program's readouts.

namespace setup_access {

// Installs the factory that gives each custom control its interface; more calls do nothing.
// Call it before the first window is shown.
void installFactory();

} // namespace setup_access
