// Stand-ins for the music-library integration, until it is built: the names and shapes that the
// menu commands call.

#include "itunes/NeighbourCalls.h"
#include "itunes/ParseiTunesXMLThread.h"

// Without the library integration no library file is ever found, so the comparison never starts.
bool SongModule::findiTunesXML() { return false; }

void ParseiTunesXMLThread::Event_Run() {}
