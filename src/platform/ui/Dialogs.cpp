#include "platform/ui/Dialogs.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Wait.h"
#include "platform/ui/AnswerHook.h"
#include "platform/ui/UiDetail.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace platform {

namespace {

using seams::DialogKind;

DialogKind seamKind(FolderItemDialog::Kind kind)
{
    switch (kind) {
    case FolderItemDialog::Kind::Open: return DialogKind::Open;
    case FolderItemDialog::Kind::Save: return DialogKind::Save;
    case FolderItemDialog::Kind::SelectFolder: return DialogKind::SelectFolder;
    }
    // Reached only by a value outside the enumerators, which counts as Open.
    return DialogKind::Open;
}

// An open dialog that also lets the user choose an application bundle, which on this system is
// a folder whose name ends in ".app": choosing it answers it instead of opening it.
class ChooserDialog : public QFileDialog {
public:
    explicit ChooserDialog(bool bundlesAsFiles) : m_bundlesAsFiles(bundlesAsFiles) {}
    QString bundle() const { return m_bundle; }

    // Takes the bundle path only for a single chosen folder, with the ending compared regardless
    // of case, so "Player.APP" counts. Other choices get QFileDialog's usual checks.
    void accept() override
    {
        if (m_bundlesAsFiles) {
            const QStringList chosen = selectedFiles();
            if (chosen.size() == 1) {
                const QFileInfo info(chosen.front());
                if (info.isDir() && info.fileName().endsWith(QStringLiteral(".app"), Qt::CaseInsensitive)) {
                    m_bundle = info.absoluteFilePath();
                    // QFileDialog::accept would enter the folder, so its base class is called to
                    // close the dialog as accepted.
                    QDialog::accept();
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_bundlesAsFiles;
    QString m_bundle;
};

} // namespace

FolderItemDialog::FolderItemDialog(Kind kind) : m_kind(kind) {}

FolderItemRef FolderItemDialog::ShowModal()
{
    const FolderItemRef initial = InitialDirectory.get();
    seams::DialogRequest shown;
    shown.kind = seamKind(m_kind);
    shown.title = Title.get();
    shown.initialDirectory = initial ? initial->POSIXPath() : std::string();
    // Without a folder of its own the toolkit would start in the working directory, which for a
    // program started from the desktop is wherever it happened to be launched.
    shown.startDirectory = initial && initial->Exists() && initial->Directory() ? shown.initialDirectory
                                                                                 : files::homeFolder();
    shown.filter = Filter.get();
    shown.suggestedFileName = SuggestedFileName.get();
    if (seams::AnswerHook* hook = seams::answerHook(); hook && hook->answers()) {
        std::string path;
        if (!hook->answerDialog(shown, path))
            return nullptr;
        return GetFolderItem(path);
    }
    if (!QApplication::instance())
        return nullptr;

    QPointer<ChooserDialog> dialog = new ChooserDialog(m_kind == Kind::Open);
    // The toolkit's own dialog: the desktop's native one runs its own loop, which a cooperative
    // thread's stack must not host.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setObjectName(QStringLiteral("FolderItemDialog"));
    if (!shown.title.empty())
        dialog->setWindowTitle(detail::toQString(shown.title));
    if (!PromptText.get().empty())
        dialog->setLabelText(QFileDialog::LookIn, detail::toQString(PromptText.get()));
    switch (m_kind) {
    case Kind::Open:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    case Kind::SelectFolder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // The filter names file types; the only one registered, "any", passes every file, so the
    // dialog lists everything.
    if (!shown.startDirectory.empty())
        dialog->setDirectory(detail::toQString(shown.startDirectory));
    if (m_kind == Kind::Save && !shown.suggestedFileName.empty())
        dialog->selectFile(detail::toQString(shown.suggestedFileName));

    auto done = std::make_shared<bool>(false);
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [done, accepted](int result) {
        *accepted = result == QDialog::Accepted;
        *done = true;
        wakeWaiters();
    });
    QObject::connect(dialog, &QObject::destroyed, [done] {
        *done = true;
        wakeWaiters();
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    waitUntil([done] { return *done; });
    if (!dialog)
        return nullptr;
    QString chosen;
    if (*accepted) {
        chosen = dialog->bundle();
        if (chosen.isEmpty() && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().front();
    }
    dialog->hide();
    dialog->deleteLater();
    if (chosen.isEmpty())
        return nullptr;
    return FolderItem::fromPath(detail::toStdString(QFileInfo(chosen).absoluteFilePath()));
}

FolderItemRef GetOpenFolderItem(const std::string& filter)
{
    OpenDialog dialog;
    dialog.Filter = filter;
    return dialog.ShowModal();
}

// An empty defaultName suggests nothing, as ShowModal then skips selectFile.
FolderItemRef GetSaveFolderItem(const std::string& filter, const std::string& defaultName)
{
    SaveAsDialog dialog;
    dialog.Filter = filter;
    dialog.SuggestedFileName = defaultName;
    return dialog.ShowModal();
}

FolderItemRef SelectFolder()
{
    SelectFolderDialog dialog;
    return dialog.ShowModal();
}

} // namespace platform
