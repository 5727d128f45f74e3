#pragma once

namespace platform {

// Sixtieths of a second since the program started.
int Ticks();
// Microseconds since the program started (a double, as the framework has it).
double Microseconds();

} // namespace platform
