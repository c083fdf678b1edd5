/*
 * Runs a modal Qt file dialog and returns the one picked path, or none when it is not accepted or
 * yields no file.
 */
#include "app/controller/FileChooser.h"

#include <QFileDialog>

namespace pomelet {

namespace {

class DialogFileChooser final : public FileChooser
{
public:
    std::optional<QString> choosePicture(const QString &message) override
    {
        QFileDialog dialog(nullptr, message);
        // This mode allows a single existing file, so the first entry of the selection is the
        // whole choice.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/gif")});
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

} // namespace

std::unique_ptr<FileChooser> FileChooser::system()
{
    return std::make_unique<DialogFileChooser>();
}

} // namespace pomelet
