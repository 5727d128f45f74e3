/*
 * Sets up a fixed-size modal box once in the constructor and fills in the version and date texts
 * at each opening. The icon is drawn on demand through the canvas's paint callback, and a mouse
 * press ends the box.
 */
#include "help/AboutBox.h"

#include "help/ControlPlacement.h"

#include "platform/runtime/Application.h"
#include "shell/App.h"
#include "shell/Pictures.h"

AboutBox::AboutBox()
{
    Title = "About Melodrift\xE2\x84\xA2";
    setKind(platform::WindowKind::Modal);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 309;
    Height = 475;
    Resizable = false;
    CloseButton = false;
    MinimizeButton = false;
    MaximizeButton = false;

    // Centres the 128-wide canvas in the 309-wide box: (309 - 128) / 2 is 90 in whole numbers,
    // which leaves 91 on the right.
    help::place(Canvas2, (309 - 128) / 2, 40, 128, 128);
    Canvas2.Paint = [this](platform::Graphics& g) { Canvas2_Paint(g); };

    help::place(StaticText1, 10, 200, 289, 50);
    StaticText1.Text = "Melodrift\xE2\x84\xA2";
    StaticText1.TextFont = "Palatino";
    StaticText1.TextSize = 36;
    StaticText1.Bold = true;
    StaticText1.Underline = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;

    // No text is given here, because the version is looked up in Event_Open.
    help::place(VersionNumber, 10, 280, 289, 20);
    VersionNumber.TextSize = 12;
    VersionNumber.Underline = true;
    VersionNumber.TextAlign = platform::StaticText::AlignCenter;

    help::place(BuildDateStatic, 10, 310, 289, 20);
    BuildDateStatic.TextSize = 12;
    BuildDateStatic.TextAlign = platform::StaticText::AlignCenter;

    addControl("Canvas2", Canvas2);
    addControl("StaticText1", StaticText1);
    addControl("VersionNumber", VersionNumber);
    addControl("BuildDateStatic", BuildDateStatic);
}

AboutBox::~AboutBox() = default;

void AboutBox::Event_Open()
{
    platform::Application* app = platform::Application::instance();
    // Without an application object the version line stays blank instead of dereferencing null.
    VersionNumber.Text = app ? app->LongVersion() : std::string();
    BuildDateStatic.Text = App::BuildDate()->AbbreviatedDate();
}

void AboutBox::Canvas2_Paint(platform::Graphics& g)
{
    paintProgramIcon(g);
}

bool AboutBox::Event_MouseDown(int, int)
{
    Close();
    return true;
}
