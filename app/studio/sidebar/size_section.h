#pragma once
// The sidebar's "Size" section and the paper size block of More options. The section's row holds the
// paper button, which opens the list of the papers on offer (the poster's own paper checked), and the
// ruler button, which opens the size preview: the paper beside a person of 1.70 m, at one scale for
// every paper offered. Under it the note that the frame is chosen when ordering. The paper size block
// chooses between centimetre and US sizes, moving the poster to the nearest size of the other system;
// it exists only where the shop's size steps differ between the two. Every change of the poster is a
// "render" action of the session; the open popovers are the section's only state, never stored.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/base/paper_system.h"
#include "app/studio/sidebar/sidebar_popover.h"
#include "app/studio/sidebar/sidebar_section.h"

namespace rirazovar {

class FittingLabel;
class StudioSession;

class SizeSection : public SidebarSection {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 8;
    static constexpr int buttonHeight = 34;
    static constexpr int labelPadding = 10;          // left and right of the paper button's label
    static constexpr double labelMinimumScale = 0.85;
    static constexpr double cornerRadius = 6;
    static constexpr int listWidth = 240;
    static constexpr int listPadding = 8;
    static constexpr int listSpacing = 2;
    static constexpr int rowPadding = 8;
    static constexpr int previewWidth = 280;
    static constexpr int previewPadding = 20;
    static constexpr int previewSpacing = 12;
    static constexpr int scaleHeight = 170;

    explicit SizeSection(StudioSession& session, QWidget* parent = nullptr);

    // The paper list is open.
    [[nodiscard]] bool showingSizes() const { return showingSizes_; }
    void setShowingSizes(bool showing);
    // The size preview is open.
    [[nodiscard]] bool showingSizePreview() const { return showingSizePreview_; }
    void setShowingSizePreview(bool showing);

    // A row of the paper list: closes the list and, for another paper than the poster's, sends it.
    void choosePaper(const std::string& paper);

    [[nodiscard]] QAbstractButton& paperButton() const { return *paperButton_; }
    [[nodiscard]] FittingLabel& paperLabel() const { return *paperLabel_; }
    [[nodiscard]] QAbstractButton& rulerButton() const { return *rulerButton_; }
    [[nodiscard]] QLabel& note() const { return *note_; }
    // The open popovers; none while closed.
    [[nodiscard]] SidebarPopover* paperList() const { return sizes_; }
    [[nodiscard]] SidebarPopover* sizePreview() const { return preview_; }
    // The rows of the open paper list, in order; none while it is closed.
    [[nodiscard]] std::vector<QAbstractButton*> paperRows() const;

signals:
    void showingSizesChanged(bool showing);
    void showingSizePreviewChanged(bool showing);

private:
    void follow();
    [[nodiscard]] SidebarPopover* makePaperList();
    [[nodiscard]] SidebarPopover* makeSizePreview();

    StudioSession& session_;
    QAbstractButton* paperButton_;
    FittingLabel* paperLabel_;
    QAbstractButton* rulerButton_;
    QLabel* note_;
    bool showingSizes_ = false;
    bool showingSizePreview_ = false;
    QPointer<SidebarPopover> sizes_;
    QPointer<SidebarPopover> preview_;
};

// The paper size block: "Centimetre sizes" and "US sizes", the system of the poster's paper chosen.
class PaperSizeBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int tileSpacing = 6;

    explicit PaperSizeBlock(StudioSession& session, QWidget* parent = nullptr);

    // Stores the system as the one the sizes are offered in and, when the poster's paper belongs to
    // the other, moves it to the nearest size offered in this one.
    void choose(PaperSystem system);

    [[nodiscard]] QLabel& label() const { return *label_; }
    [[nodiscard]] QPushButton& centimetres() const { return *centimetres_; }
    [[nodiscard]] QPushButton& us() const { return *us_; }

private:
    void follow();

    StudioSession& session_;
    QLabel* label_;
    QPushButton* centimetres_;
    QPushButton* us_;
};

}  // namespace rirazovar
