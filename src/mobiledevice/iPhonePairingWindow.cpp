#include "mobiledevice/iPhonePairingWindow.h"

#include "shell/Module1.h"
#include "shell/Pictures.h"


namespace {

// Initialised at start-up with this file's other statics, so the window must not be created from
// another file's static initialiser.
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
    setDesign({.title = "iPhone/iPod touch Pairing Failed",
               .kind = platform::WindowKind::Modal,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 534,
               .height = 242,
               .resizable = false,
               .minimizeButton = false,
               .maximizeButton = false});

    Canvas1.AcceptFocus = false;
    Canvas1.EraseBackground = true;
    addControl(NAMED_CONTROL(Canvas1), {0, 0, 128, 128});
    Canvas1.Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };

    StaticText1.Multiline = true;
    StaticText1.TextFont = "System";
    StaticText1.TextSize = 11;
    StaticText1.TextColor = platform::Color(0, 0, 0);
    StaticText1.TextAlign = platform::StaticText::AlignLeft;
    StaticText1.Text = instructions();
    addControl(NAMED_CONTROL(StaticText1), {153, 14, 347, 188});

    PushButton1.Caption = "OK";
    PushButton1.Default = true;
    addControl(NAMED_CONTROL(PushButton1), {434, 208, 80, 20, platform::kAnchorBottomRight});
    PushButton1.Action = [this] { PushButton1_Action(); };
}

iPhonePairingWindow::~iPhonePairingWindow() = default;

void iPhonePairingWindow::Canvas1_Paint(platform::Graphics& g)
{
    paintProgramIcon(g);
}

void iPhonePairingWindow::PushButton1_Action() { Close(); }

void iPhonePairingWindow::Event_Open() { Module1::SetupWindowProps(this); }
