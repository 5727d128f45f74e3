#include "help/AboutBox.h"

#include "platform/runtime/Application.h"
#include "shell/App.h"
#include "shell/Pictures.h"

AboutBox::AboutBox()
{
    setDesign({.title = "About Melodrift\xE2\x84\xA2",
               .kind = platform::WindowKind::Modal,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 309,
               .height = 475,
               .resizable = false,
               .closeButton = false,
               .minimizeButton = false,
               .maximizeButton = false});

    Canvas2.Paint = [this](platform::Graphics& g) { Canvas2_Paint(g); };
    addControl(NAMED_CONTROL(Canvas2), {(309 - 128) / 2, 40, 128, 128});

    StaticText1.Text = "Melodrift\xE2\x84\xA2";
    StaticText1.TextFont = "Palatino";
    StaticText1.TextSize = 36;
    StaticText1.Bold = true;
    StaticText1.Underline = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText1), {10, 200, 289, 50});

    VersionNumber.TextSize = 12;
    VersionNumber.Underline = true;
    VersionNumber.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(VersionNumber), {10, 280, 289, 20});

    BuildDateStatic.TextSize = 12;
    BuildDateStatic.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(BuildDateStatic), {10, 310, 289, 20});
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
