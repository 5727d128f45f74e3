#include "help/AboutBox.h"

#include "platform/runtime/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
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

    Canvas2.Left = (309 - 128) / 2;
    Canvas2.Top = 40;
    Canvas2.Width = 128;
    Canvas2.Height = 128;
    Canvas2.Paint = [this](platform::Graphics& g) { Canvas2_Paint(g); };

    StaticText1.Left = 10;
    StaticText1.Top = 200;
    StaticText1.Width = 289;
    StaticText1.Height = 50;
    StaticText1.Text = "Melodrift\xE2\x84\xA2";
    StaticText1.TextFont = "Palatino";
    StaticText1.TextSize = 36;
    StaticText1.Bold = true;
    StaticText1.Underline = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;

    VersionNumber.Left = 10;
    VersionNumber.Top = 280;
    VersionNumber.Width = 289;
    VersionNumber.Height = 20;
    VersionNumber.TextSize = 12;
    VersionNumber.Underline = true;
    VersionNumber.TextAlign = platform::StaticText::AlignCenter;

    BuildDateStatic.Left = 10;
    BuildDateStatic.Top = 310;
    BuildDateStatic.Width = 289;
    BuildDateStatic.Height = 20;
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
    VersionNumber.Text = app ? app->LongVersion() : std::string();
    BuildDateStatic.Text = App::BuildDate()->AbbreviatedDate();
}

void AboutBox::Canvas2_Paint(platform::Graphics& g)
{
    platform::PictureRef icon = iconback();
    platform::PictureRef mask = iconbackMask();
    if (icon.isNil())
        return;
    if (!mask.isNil())
        icon->Mask()->Graphics().DrawPicture(*mask, 0, 0);
    g.DrawPicture(*icon, 0, 0);
}

bool AboutBox::Event_MouseDown(int, int)
{
    Close();
    return true;
}
