#pragma once
// The sidebar's "Printing" section: the road from the preview to the printable files. Until the print
// of the current composition is prepared it explains what preparing does and offers to prepare it;
// once prepared it offers the 300 ppi print image, the printer PDF with a line about its size, how to
// print the poster oneself and the order of a printed poster. The project's print orders follow in
// either state. The session and the print worker make the files; the section shows their state and
// starts them.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "app/studio/sidebar/sidebar_section.h"

namespace rirazovar {

class StudioSession;

class PrintingSection : public SidebarSection {
    Q_OBJECT
public:
    static constexpr int instructionsPadding = 2;  // above and below the printing instructions

    explicit PrintingSection(StudioSession& session, QWidget* parent = nullptr);

    // The print of the current composition is prepared: the layout's "print" names a file of the project.
    [[nodiscard]] bool prepared() const;

    [[nodiscard]] QLabel& preparationNote() const { return *preparationNote_; }
    [[nodiscard]] QPushButton& prepare() const { return *prepare_; }
    [[nodiscard]] QPushButton& downloadPrint() const { return *downloadPrint_; }
    [[nodiscard]] QPushButton& printerPDF() const { return *printerPDF_; }
    [[nodiscard]] QLabel& printerPDFStatus() const { return *printerPDFStatus_; }
    // The printing instructions' place; it holds the instructions for the poster's paper.
    [[nodiscard]] QWidget& printItYourself() const { return *instructions_; }
    [[nodiscard]] QPushButton& order() const { return *order_; }
    // The project's print orders; none while no view of them is available.
    [[nodiscard]] QWidget* printOrders() const { return printOrders_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();

    StudioSession& session_;
    QLabel* preparationNote_;
    QPushButton* prepare_;
    QPushButton* downloadPrint_;
    QPushButton* printerPDF_;
    QLabel* printerPDFStatus_;
    QWidget* instructions_;
    QWidget* instructionsView_ = nullptr;
    std::string instructionsPaper_;
    bool instructionsPortrait_ = false;
    QPushButton* order_;
    QWidget* printOrders_ = nullptr;
};

}  // namespace rirazovar
