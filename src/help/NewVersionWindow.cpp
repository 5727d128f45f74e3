#include "help/NewVersionWindow.h"

#include "help/VersionFile.h"
#include "platform/runtime/Application.h"
#include "platform/ui/Launch.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace {

constexpr int kClosedHeight = 122;
constexpr int kOpenHeight = 225;
// The buttons keep their distance to the right edge.
constexpr platform::Anchors kKeepRight{.left = false, .right = true};

} // namespace

NewVersionWindow::NewVersionWindow()
{
    setDesign({.title = "Download new version?",
               .kind = platform::WindowKind::Modal,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 381,
               .height = kClosedHeight});

    StaticText1.Text = "Download a new version?";
    StaticText1.TextSize = 14;
    StaticText1.Bold = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText1), {20, 8, 341, 20});

    StaticText2.TextSize = 12;
    StaticText2.Italic = true;
    StaticText2.Multiline = true;
    StaticText2.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText2), {20, 32, 341, 39});

    DisclosureTriangle1.Value = false;
    DisclosureTriangle1.Action = [this] { DisclosureTriangle1_Action(); };
    addControl(NAMED_CONTROL(DisclosureTriangle1), {12, 88, 18, 18});

    StaticText3.Text = "New Features:";
    StaticText3.TextSize = 12;
    StaticText3.TextAlign = platform::StaticText::AlignLeft;
    addControl(NAMED_CONTROL(StaticText3), {32, 88, 120, 18});

    PushButton1.Caption = "No";
    PushButton1.Action = [this] { PushButton1_Action(); };
    addControl(NAMED_CONTROL(PushButton1), {223, 86, 69, 22, kKeepRight});

    YesButton.Caption = "Yes";
    YesButton.Default = true;
    YesButton.Action = [this] { YesButton_Action(); };
    addControl(NAMED_CONTROL(YesButton), {300, 86, 69, 22, kKeepRight});

    StaticText4.TextSize = 12;
    StaticText4.Multiline = true;
    StaticText4.TextAlign = platform::StaticText::AlignLeft;
    addControl(NAMED_CONTROL(StaticText4), {20, kClosedHeight, 341, 158});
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
