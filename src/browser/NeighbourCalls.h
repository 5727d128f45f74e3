#pragma once

// Operations of the song list views that the list controller calls and that are not built yet.
// Each declaration moves to its owner's header when its owner builds it; until then
// src/browser/StandIns.cpp holds a stand-in for it.

class MainWindow;

namespace browser {
// Rebuilds the playlist song list ListBox1d from the playlists selected in the drawer.
void buildPlaylistSongView(MainWindow& window);
}
