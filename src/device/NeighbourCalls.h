#pragma once

// Operations of other subsystems that the device reader calls and whose owners' headers do not
// declare them yet. Each declaration moves to its owner's header when that subsystem is built;
// until then src/device/StandIns.cpp holds a stand-in for it.
