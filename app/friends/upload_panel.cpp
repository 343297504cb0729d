#include "app/friends/upload_panel.h"

#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <algorithm>

namespace rirazovar {

UploadPanel::UploadPanel(const QString& message, const QString& nameFilter, QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter(nameFilter);
    // The message heads the panel.
    setWindowTitle(message);
}

std::vector<std::filesystem::path> UploadPanel::selectedItems() const
{
    // The list and the detail view of the panel share one selection.
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr || list->selectionModel() == nullptr)
        return {};
    QModelIndexList rows = list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::filesystem::path> items;
    for (const QModelIndex& row : rows) {
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty())
            items.emplace_back(path.toStdString());
    }
    return items;
}

std::vector<std::filesystem::path> UploadPanel::chosenItems() const
{
    if (chosen_)
        return *chosen_;
    std::vector<std::filesystem::path> items;
    for (const QString& file : selectedFiles())
        items.emplace_back(file.toStdString());
    return items;
}

void UploadPanel::accept()
{
    auto items = selectedItems();
    if (items.empty()) {
        // A name typed in the field: the panel's own handling opens a folder and takes files.
        QFileDialog::accept();
        return;
    }
    chosen_ = std::move(items);
    QDialog::accept();
}

}  // namespace rirazovar
