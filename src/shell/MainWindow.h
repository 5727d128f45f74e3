#pragma once

// The program's one browser window and its default window: the four song lists and the two
// filter lists, the toolbar with the search field, the device pop-up and status line, the song
// preview, the bottom count text, the three timers and the version check's socket. Most of the
// program's commands and readers are methods of this class; each subsystem defines the ones it
// owns in its own folder (the comment above each group says whose they are).
//
// Others may append declarations at the end of the class, inside the marked blocks.

#include "platform/core/Ref.h"
#include "platform/files/FileRange.h"
#include "platform/files/FolderItemRef.h"
#include "platform/net/HTTPSocket.h"
#include "platform/plugins/ESToolbarButton.h"
#include "platform/plugins/ESToolbarController.h"
#include "platform/plugins/ESToolbarEndcap.h"
#include "platform/runtime/Timer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MoviePlayer.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressWheel.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

#include <array>
#include <string>

namespace platform {
class Graphics;
class DragItem;
}

class MainWindow : public platform::WindowInstance<MainWindow> {
public:
    MainWindow();
    ~MainWindow() override;

    // While True, VolumePopup_Change ignores the pop-up: the database reader is rewriting a row.
    bool volPopLock = false;
    // True only while Event_Resizing runs; the list controller then leaves the drawer alone.
    bool isResizing = false;

    // The controls, in creation order.
    platform::Listbox ListBox1d;     // songs of the selected playlists
    platform::Listbox ListBox1c;     // search results
    platform::Listbox ListBox1b;     // songs passing the filters
    platform::Listbox ListBox2;      // artists or composers
    platform::Listbox ListBox1;      // all songs
    platform::Timer ListTimer;
    platform::Timer FindiPodTimer;
    platform::HTTPSocket TCPSocket1;
    platform::Timer ColWidthTimer;
    platform::Listbox ListBox3;      // albums
    platform::ESToolbarController ToolBarControl;
    platform::ESToolbarButton RefreshButton;
    platform::ESToolbarButton CopyButton;
    platform::ESToolbarButton BackupButton;
    platform::ESToolbarButton SettingsButton;
    platform::ESToolbarButton EjectButton;
    platform::ESToolbarButton PlayListButton;
    platform::ESToolbarEndcap Canvas4;
    platform::EditField SearchField;
    platform::StaticText StaticText4;
    platform::Canvas CancelSearchCanvas;
    platform::ESToolbarButton AddButton;
    platform::ProgressWheel SearchProgressWheel;
    platform::PopupMenu VolumePopup;
    platform::StaticText ConnectionStatic;
    platform::MoviePlayer MoviePlayer1;
    platform::StaticText MovieText;
    platform::StaticText NumDisplayedStatic;
    platform::StaticText LoadTimeStatic;
    platform::PushButton OpenMovieButton;

    // --- Construction and layout (shell) ---
    void Layout();
    void CreateControls();
    void _CreateControls0();

    // --- Song lists, filters, list controller, column widths (browser) ---
    bool ListBox1d_CompareRows(int column, std::vector<double>& keys);
    bool ListBox1d_CellClick(int row, int column, int x, int y);
    bool ListBox1d_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool ListBox1c_CompareRows(int column, std::vector<double>& keys);
    void ListBox1c_Change();
    bool ListBox1c_CellClick(int row, int column, int x, int y);
    bool ListBox1c_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool ListBox1b_CompareRows(int column, std::vector<double>& keys);
    void ListBox1b_Change();
    bool ListBox1b_CellClick(int row, int column, int x, int y);
    bool ListBox1b_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool ListBox2_KeyDown(const std::string& key);
    void ListBox2_Change();
    bool ListBox2_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool ListBox1_DragRow(platform::DragItem& drag, int row);
    bool ListBox1_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool ListBox1_CellClick(int row, int column, int x, int y);
    bool ListBox1_CompareRows(int column, std::vector<double>& keys);
    void ListTimer_Action();

    // --- Device poll (device) ---
    void FindiPodTimer_Action();

    // --- Version download (help) ---
    void TCPSocket1_Error(int code);
    void TCPSocket1_Connected();
    void TCPSocket1_DownloadComplete(const std::string& url, int httpStatus,
                                     const platform::InternetHeadersRef& headers, const platform::FolderItemRef& file);

    // --- Column widths and album list (browser) ---
    void ColWidthTimer_Action();
    bool ListBox3_KeyDown(const std::string& key);
    void ListBox3_Change();
    bool ListBox3_CellBackgroundPaint(platform::Graphics& g, int row, int column);

    // --- Toolbar, search field, clear button (shell) ---
    void ToolBarControl_Open();
    void RefreshButton_Open();
    void RefreshButton_Action();
    void CopyButton_Open();
    void CopyButton_Action();
    void BackupButton_Open();
    void BackupButton_Action();
    void SettingsButton_Open();
    void SettingsButton_Action();
    void EjectButton_Action();
    void EjectButton_Open();
    void PlayListButton_Action();
    void PlayListButton_Open();
    void SearchField_TextChange();
    bool SearchField_KeyDown(const std::string& key);
    void CancelSearchCanvas_Paint(platform::Graphics& g);
    bool CancelSearchCanvas_MouseDown(int x, int y);
    void CancelSearchCanvas_MouseUp(int x, int y);
    void AddButton_Open();
    void AddButton_Action();

    // --- Device pop-up (device) ---
    void VolumePopup_Change();

    // --- Preview player (shell) ---
    void MoviePlayer1_MouseEnter();
    void MoviePlayer1_Play();
    void OpenMovieButton_Action();

    // --- Menu-item accessors (shell): the item of that name in the window's menu bar, or null ---
    platform::MenuItem* HelpMenu();
    platform::AppleMenuItem* AppleAboutMelodrift();
    platform::MenuItem* HelpCorvane();
    platform::MenuItem* UntitledSeparator();
    platform::MenuItem* AdvancediPodSettings();
    platform::MenuItem* UntitledMenu0();
    platform::MenuItem* HelpGeneralInstructions();
    platform::MenuItem* UntitledMenu1();
    platform::MenuItem* EditSelectAllnotiniTunes();
    platform::MenuItem* EditSelectAll();
    platform::MenuItem* EditClear();
    platform::MenuItem* EditPaste();
    platform::MenuItem* EditCopy();
    platform::MenuItem* EditCut();
    platform::MenuItem* UntitledMenu2();
    platform::MenuItem* EditUndo();
    platform::MenuItem* UntitledMenu3();
    platform::MenuItem* FileExportcurrentsonglist();
    platform::PrefsMenuItem* FilePreferences();
    platform::MenuItem* FileRecoverSongs();
    platform::MenuItem* FileRefreshiPodList();
    platform::QuitMenuItem* FileQuit();

    // --- Menus (shell, menu bar) ---
    void AddMenuHandlers();

    // --- Window events (shell) ---
    void Event_Resizing() override;
    void Event_Resized() override;
    void Event_Close() override;
    void Event_Open() override;
    bool Event_KeyDown(const std::string& key) override;

    // --- Menu actions (shell, menu bar) ---
    bool _EditSelectAll_Action();
    bool _FileRecoverSongs_Action();
    bool _AppleAboutMelodrift_Action();
    bool _HelpGeneralInstructions_Action();
    bool _FileRefreshiPodList_Action();
    bool _HelpCorvane_Action();
    bool _FileExportcurrentsonglist_Action();

    // --- Methods; the owner of each is named beside it ---
    void BuildAlbumList(int filterColumn);                        // browser
    void BuildNewList();                                          // device
    void AddToAlbumList(const std::string& name);                 // device
    void AddToArtistList(const std::string& name);                // device
    void BackupAction();                                          // copy
    void CopyAction();                                            // copy
    void EjectAction();                                           // device
    void ListAction();                                            // device
    bool CountDisplayedSongs();                                   // copy (counting and selecting); false when it failed
    bool ReadPrefs();                                             // shell, preferences
    void CheckVersion();                                          // help
    void WritePrefs();                                            // shell, preferences
    bool KeepColSizeCorrect();                                    // browser; false when it failed
    void RestoreDefaults();                                       // shell, preferences
    // `data`: the image's bytes from its second playlist record to its end, as a range of the
    // open file (device::ImageSource reads it through a window). The range keeps the file open:
    // a reader lets go of it when done, since an open file keeps the device from being ejected.
    void ReadPlayLists(const platform::FileRange& data);          // device
    void BuildPlaylists();                                        // browser
    bool PaintRowBack(platform::Graphics& g, int row, int width, int height);   // browser
    void AddToiTunesLibrary();                                    // copy
    void OpenMovie(const platform::FolderItemRef& file);          // browser
    void ForceManualMode();                                       // device
    void ReadPlayCounts();                                        // device
    bool SelectAllVisible(bool isAdd);                            // copy (counting and selecting)
    bool ReadPrefsOld();                                          // shell, preferences
    void DeleteTempFiles();                                       // device
    std::string ReadiPodName(const std::string& image);           // device
    void EraseInterface();                                        // device
    bool locateMobileDeviceFramework();                           // mobiledevice
    bool CheckForFileFlag(const std::string& name, bool& flag);  // shell

    // The four song lists (all songs, filtered, search results, playlist songs), in the order in
    // which the program looks for the visible one.
    std::array<platform::Listbox*, 4> songLists() { return {&ListBox1, &ListBox1b, &ListBox1c, &ListBox1d}; }

    // ---- Declarations appended by other subsystems: add below, each in its own marked block ----

    // ---- end of appended declarations ----

private:
    void createListControls();
    void createToolbarControls();
    void createStatusControls();
    void applyResizeRules();
    void loadWaitingSong();
};
