#include "mobiledevice/iPhonePairingWindow.h"

#include "shell/Module1.h"
#include "shell/Pictures.h"


namespace {

const std::string kCR = "\r";

std::string instructions()
{
    // The phone itself decides whom it trusts; there is no other program to open on this system.
    return "Melodrift has detected an iPhone or iPod touch but has encountered a pairing issue. This pairing issue "
           "is usually because THIS iPhone or iPod touch has not been told to trust this computer yet." +
        kCR + kCR +
        "Your iPhone or iPod touch must trust this computer for Melodrift to pair with it. To correct this issue "
        "perform the following simple steps." +
        kCR + kCR + "1) Unlock your iPhone or iPod touch." + kCR +
        "2) Answer \"Trust\" when it asks whether to trust this computer (or run \"idevicepair pair\" in a "
        "terminal)." +
        kCR + "3) Disconnect your iPhone or iPod touch." + kCR + "4) Reconnect your iPhone or iPod touch." + kCR +
        "5) Press the \"OK\" button below.";
}

} // namespace

iPhonePairingWindow::iPhonePairingWindow()
{
    Title = "iPhone/iPod touch Pairing Failed";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 534;
    Height = 242;
    Resizable = false;
    CloseButton = true;
    MinimizeButton = false;
    MaximizeButton = false;
    Visible = true;

    Canvas1.Left = 0;
    Canvas1.Top = 0;
    Canvas1.Width = 128;
    Canvas1.Height = 128;
    Canvas1.AcceptFocus = false;
    Canvas1.EraseBackground = true;
    addControl("Canvas1", Canvas1);
    Canvas1.Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };

    StaticText1.Left = 153;
    StaticText1.Top = 14;
    StaticText1.Width = 347;
    StaticText1.Height = 188;
    StaticText1.Multiline = true;
    StaticText1.TextFont = "System";
    StaticText1.TextSize = 11;
    StaticText1.TextColor = platform::Color(0, 0, 0);
    StaticText1.TextAlign = platform::StaticText::AlignLeft;
    StaticText1.Text = instructions();
    addControl("StaticText1", StaticText1);

    PushButton1.Left = 434;
    PushButton1.Top = 208;
    PushButton1.Width = 80;
    PushButton1.Height = 20;
    PushButton1.Caption = "OK";
    PushButton1.Default = true;
    PushButton1.LockLeft = false;
    PushButton1.LockTop = false;
    PushButton1.LockRight = true;
    PushButton1.LockBottom = true;
    addControl("PushButton1", PushButton1);
    PushButton1.Action = [this] { PushButton1_Action(); };
}

iPhonePairingWindow::~iPhonePairingWindow() = default;

void iPhonePairingWindow::Canvas1_Paint(platform::Graphics& g)
{
    paintProgramIcon(g);
}

void iPhonePairingWindow::PushButton1_Action() { Close(); }

void iPhonePairingWindow::Event_Open() { Module1::SetupWindowProps(this); }
