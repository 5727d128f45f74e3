#pragma once

// Module state of the song list views that Module1.h does not declare.

namespace Module1 {
// The last filter view built was the all-songs view (ListBox1); the search reads it to choose
// between searching the song table and the filtered list ListBox1b.
extern bool mainListboxWasVisible;
// The main list holds the rows of a recovery from a damaged database, which no song table stands
// behind; the next load of a database or the window's reset ends it.
extern bool mainListHoldsRecoveredRows;
}
