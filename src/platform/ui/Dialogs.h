#pragma once

#include "platform/core/Property.h"
#include "platform/files/FolderItemRef.h"

#include <string>

namespace platform {

// The framework's file and folder dialogs. Each ShowModal returns the chosen item, or nil when
// the user cancels. Like MsgBox, a dialog shown from a cooperative thread makes only that thread
// wait; on the main thread a nested event loop runs. The dialogs are the toolkit's own (not the
// desktop's native ones), so they work inside a thread's stack.
//
// Filter: the names of the program's file types, separated by semicolons. The one registered
// type is "any", which passes every file (an empty filter too).
//
// Under the test seam (platform/testing/ScriptedAnswers.h) nothing is shown: the answer comes
// from the test's script.
class FolderItemDialog {
public:
    enum class Kind { Open, Save, SelectFolder };

    explicit FolderItemDialog(Kind kind);
    virtual ~FolderItemDialog() = default;

    Property<std::string> Title;
    Property<std::string> PromptText;
    // The folder the dialog starts in; nil (or a missing folder) starts it in the user's home.
    Property<FolderItemRef> InitialDirectory;
    Property<std::string> Filter;
    // The name proposed in a save dialog.
    Property<std::string> SuggestedFileName;

    FolderItemRef ShowModal();
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Chooses an existing file. An application bundle (a folder whose name ends in ".app") can be
// chosen like a file.
class OpenDialog : public FolderItemDialog {
public:
    OpenDialog() : FolderItemDialog(Kind::Open) {}
};

// Chooses a file to write (it need not exist; replacing an existing one is confirmed).
class SaveAsDialog : public FolderItemDialog {
public:
    SaveAsDialog() : FolderItemDialog(Kind::Save) {}
};

// Chooses an existing folder.
class SelectFolderDialog : public FolderItemDialog {
public:
    SelectFolderDialog() : FolderItemDialog(Kind::SelectFolder) {}
};

// The framework's one-call forms.
FolderItemRef GetOpenFolderItem(const std::string& filter);
FolderItemRef GetSaveFolderItem(const std::string& filter, const std::string& defaultName);
FolderItemRef SelectFolder();

} // namespace platform
