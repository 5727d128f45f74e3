/*
 * Asks whether to fetch a newer version, with the list of features folded away under a disclosure
 * triangle. The constructor lays out every control, and Event_Open takes the wording from Module1,
 * so those values must be set before the window is shown. Yes leads to the browser and to
 * quitting, No just closes, and Event_Close sets the main window's timer going.
 */
#include "help/NewVersionWindow.h"

#include "help/ControlPlacement.h"
#include "help/VersionFile.h"
#include "platform/runtime/Application.h"
#include "platform/ui/Launch.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace {

// The two heights fold and unfold the feature text. It starts at 122, just below the closed
// window, and the open height shows 225 - 122 = 103 of its 158 units; the user can drag the window
// taller to see the rest.
constexpr int kClosedHeight = 122;
constexpr int kOpenHeight = 225;

} // namespace

NewVersionWindow::NewVersionWindow()
{
    Title = "Download new version?";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 381;
    Height = kClosedHeight;
    MinWidth = 64;
    MinHeight = 64;
    Resizable = true;
    CloseButton = true;

    help::place(StaticText1, 20, 8, 341, 20);
    StaticText1.Text = "Download a new version?";
    StaticText1.TextSize = 14;
    StaticText1.Bold = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;

    help::place(StaticText2, 20, 32, 341, 39);
    StaticText2.TextSize = 12;
    StaticText2.Italic = true;
    StaticText2.Multiline = true;
    StaticText2.TextAlign = platform::StaticText::AlignCenter;

    help::place(DisclosureTriangle1, 12, 88, 18, 18);
    DisclosureTriangle1.Value = false;
    DisclosureTriangle1.Action = [this] { DisclosureTriangle1_Action(); };

    help::place(StaticText3, 32, 88, 120, 18);
    StaticText3.Text = "New Features:";
    StaticText3.TextSize = 12;
    StaticText3.TextAlign = platform::StaticText::AlignLeft;

    help::place(PushButton1, 223, 86, 69, 22);
    PushButton1.Caption = "No";
    // Both buttons are locked to the right edge and not to the left, so they keep their distance
    // from it when the window is resized. At the design width Yes ends at 300 + 69 = 369, 12 short
    // of 381.
    PushButton1.LockLeft = false;
    PushButton1.LockRight = true;
    PushButton1.Action = [this] { PushButton1_Action(); };

    help::place(YesButton, 300, 86, 69, 22);
    YesButton.Caption = "Yes";
    YesButton.Default = true;
    YesButton.LockLeft = false;
    YesButton.LockRight = true;
    YesButton.Action = [this] { YesButton_Action(); };

    // Placed at the closed height itself, so changing kClosedHeight moves this text along and
    // keeps it hidden while the triangle is shut.
    help::place(StaticText4, 20, kClosedHeight, 341, 158);
    StaticText4.TextSize = 12;
    StaticText4.Multiline = true;
    StaticText4.TextAlign = platform::StaticText::AlignLeft;

    addControl("StaticText1", StaticText1);
    addControl("StaticText2", StaticText2);
    addControl("DisclosureTriangle1", DisclosureTriangle1);
    addControl("StaticText3", StaticText3);
    addControl("PushButton1", PushButton1);
    addControl("YesButton", YesButton);
    addControl("StaticText4", StaticText4);
}

NewVersionWindow::~NewVersionWindow() = default;

void NewVersionWindow::Event_Open()
{
    StaticText2.Text = "There is a new version (" + Module1::webVersion +
                       ") of Melodrift available. Would you like to download this new version?";
    // When the version file had no features line, VersionThread leaves webFeatures as it was, so
    // this shows whatever it held before.
    StaticText4.Text = help::featureLines(Module1::webFeatures);
}

void NewVersionWindow::DisclosureTriangle1_Action()
{
    // The height is set outright, so a height the user dragged to is lost at the next click on the
    // triangle.
    Height = DisclosureTriangle1.Value ? kOpenHeight : kClosedHeight;
}

void NewVersionWindow::YesButton_Action()
{
    // The address came over the network: only a web address is handed to the browser, as one
    // address, never to a shell.
    if (help::isSafeDownloadAddress(Module1::webAddress))
        platform::ShowURL(Module1::webAddress);
    // Reached even when the address was refused: the program then quits without a page having been
    // opened.
    Hide();
    platform::Quit();
}

void NewVersionWindow::PushButton1_Action()
{
    Close();
}

void NewVersionWindow::Event_Close()
{
    MainWindow::instance().FindiPodTimer.Mode = 2;
}
