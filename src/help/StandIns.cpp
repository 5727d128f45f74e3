// Stand-ins for the help, about and update-check subsystem, until it is built: the names and
// shapes that the application shell calls, binds or shows.

#include "help/AboutBox.h"
#include "help/TroubleshootingWindow.h"
#include "shell/MainWindow.h"

// An empty window of the right kind: the read-me document is not shown yet.
TroubleshootingWindow::TroubleshootingWindow()
{
    Title = "Troubleshooting";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 600;
    Height = 500;
}

TroubleshootingWindow::~TroubleshootingWindow() = default;

// An empty modal box: the version and build date are not shown yet.
AboutBox::AboutBox()
{
    Title = "About Melodrift";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 300;
    Height = 200;
}

AboutBox::~AboutBox() = default;

// The version check ends at once without asking the network, so the device poll starts now, as
// it does at the end of every version check.
void MainWindow::CheckVersion()
{
    FindiPodTimer.Mode = 2;
}

void MainWindow::TCPSocket1_Error(int)
{
}

void MainWindow::TCPSocket1_Connected()
{
}

void MainWindow::TCPSocket1_DownloadComplete(const std::string&, int, const platform::InternetHeadersRef&,
                                             const platform::FolderItemRef&)
{
}
