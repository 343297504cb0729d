#pragma once
// The file panel of the upload zone: several files and folders chosen together, showing only the kinds
// the import takes (and every folder). It is the toolkit's own panel, not the desktop's, which lets a
// selection of folders be confirmed as chosen rather than opened: "Open" with folders among the selected
// items takes them all; a folder typed or double-clicked is opened as usual.
#include <QFileDialog>
#include <filesystem>
#include <optional>
#include <vector>

namespace rirazovar {

class UploadPanel : public QFileDialog {
    Q_OBJECT
public:
    // The panel's message, as its title.
    explicit UploadPanel(const QString& message, const QString& nameFilter, QWidget* parent = nullptr);

    // The items selected in the panel's list, in the list's order.
    [[nodiscard]] std::vector<std::filesystem::path> selectedItems() const;
    // What the user chose once the panel was confirmed: the selected items, or the files typed.
    [[nodiscard]] std::vector<std::filesystem::path> chosenItems() const;

public slots:
    void accept() override;

private:
    std::optional<std::vector<std::filesystem::path>> chosen_;
};

}  // namespace rirazovar
