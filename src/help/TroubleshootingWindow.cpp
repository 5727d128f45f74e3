/*
 * Lays out a fixed-size sheet in the constructor and fills its styled field when the window opens.
 * Event_Open settles readMeF, and parseRTF then streams that file through an RtfParser into
 * outfield. The Open ReadMe button uses the same readMeF afterwards, so the file handed to another
 * program is the one looked up at opening.
 */
#include "help/TroubleshootingWindow.h"

#include "help/rtf/RtfParser.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/MouseCursor.h"

TroubleshootingWindow::TroubleshootingWindow()
{
    // With the title bar's close button off, the window is dismissed through the two button
    // handlers, which call Close().
    setDesign({.title = "Troubleshooting",
               .kind = platform::WindowKind::Sheet,
               .placement = platform::WindowPlacement::ParentCentre,
               .width = 540,
               .height = 472,
               .resizable = false,
               .closeButton = false,
               .minimizeButton = false,
               .maximizeButton = false});

    // The four numbers are left, top, width and height: 20 + 500 = 520 leaves the same margin of
    // 20 at the right of the 540 wide window.
    addControl(NAMED_CONTROL(GroupBox1), {20, 4, 500, 82});

    StaticText1.Text = "IMPORTANT";
    StaticText1.TextSize = 24;
    StaticText1.Bold = true;
    StaticText1.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText1), {30, 10, 480, 32});

    StaticText2.Text = "To avoid data loss on your iPod make sure your iPod is in Manual Update mode";
    StaticText2.TextSize = 12;
    StaticText2.Bold = true;
    StaticText2.Multiline = true;
    StaticText2.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText2), {40, 44, 460, 38});

    outfield.Multiline = true;
    outfield.Styled = true;
    outfield.ReadOnly = true;
    outfield.Border = true;
    outfield.ScrollbarVertical = true;
    outfield.ScrollbarHorizontal = false;
    outfield.Text = "Loading ReadMe.rtf...";
    addControl(NAMED_CONTROL(outfield), {30, 90, 480, 303});

    StaticText3.Text = "This information can be displayed again by selecting the Instructions & Troubleshooting item "
                       "under the Help Menu above or by opeing the ReadMe.rtf file that came with the application.";
    StaticText3.TextSize = 10;
    StaticText3.Multiline = true;
    StaticText3.TextAlign = platform::StaticText::AlignCenter;
    addControl(NAMED_CONTROL(StaticText3), {20, 394, 500, 50});

    OpenReadmeButton.Caption = "Open ReadMe";
    OpenReadmeButton.Action = [this] { OpenReadmeButton_Action(); };
    addControl(NAMED_CONTROL(OpenReadmeButton), {330, 446, 100, 22});
    OkButton.Caption = "OK";
    OkButton.Default = true;
    OkButton.Action = [this] { OkButton_Action(); };
    addControl(NAMED_CONTROL(OkButton), {440, 446, 80, 22});
}

TroubleshootingWindow::~TroubleshootingWindow() = default;

void TroubleshootingWindow::Event_Open()
{
    // An item can be formed for a file that is not there, so nil and Exists() are asked
    // separately.
    readMeF = platform::GetFolderItem("ReadMe.rtf");
    if (!readMeF.isNil() && !readMeF->Exists()) {
        // Installed, the program lies in bin/ and its resources in share/melodrift/ beside it.
        readMeF = nullptr;
        platform::FolderItemRef resources = platform::SpecialFolder::Resources();
        if (!resources.isNil())
            readMeF = resources->Child("ReadMe.rtf");
    }
    // The resources item may name a missing file too. readMeF then stays set without a file behind
    // it, which is why OpenReadmeButton_Action repeats both tests.
    if (!readMeF.isNil() && readMeF->Exists())
        parseRTF(readMeF);
}

void TroubleshootingWindow::parseRTF(const platform::FolderItemRef& file)
{
    platform::Ref<platform::BinaryStream> stream = file->OpenAsBinaryFile(/*write=*/false);
    if (stream.isNil())
        return;
    // The cursor changes only after the stream is known to be open, so the early return above
    // cannot leave the watch cursor showing.
    platform::setApplicationMouseCursor(platform::WatchCursor);
    RtfParser parser;
    // Parse reads straight from the stream and returns when it has finished with it, so the stream
    // is closed only afterwards.
    parser.Parse(stream, outfield);
    stream->Close();
    platform::setApplicationMouseCursor(platform::ArrowCursor);
    // The insertion point goes to the start too: the field would otherwise scroll back to it,
    // at the end of the document, when the window is laid out.
    outfield.SelStart = 0;
    outfield.ScrollPosition = 0;
}

void TroubleshootingWindow::OkButton_Action()
{
    Close();
}

void TroubleshootingWindow::OpenReadmeButton_Action()
{
    // Asked again at each click, since the file can be moved or deleted while the window is open.
    if (readMeF.isNil() || !readMeF->Exists())
        return;
    if (!platform::openWithDefaultApplication(readMeF->POSIXPath(), /*activate=*/true)) {
        // The window stays: it is the one place left that shows the read-me.
        const std::string kCR = "\r";
        platform::MsgBox("No application could open \"" + readMeF->Name() + "\"." + kCR + kCR +
                         "Its text is shown in this window, and the file is " + readMeF->POSIXPath() + ".");
        return;
    }
    Close();
}
