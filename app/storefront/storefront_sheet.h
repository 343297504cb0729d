#pragma once
// Where the user decides what becomes of the finished mosaic, in the studio's main area at the choose
// step and at the order step until an order is complete. One scrolling column: the downloads ready to
// take away (the print file and the printer PDF) and the show to play, the orders already placed, the
// printed and the framed poster side by side, and, once one is chosen, the shop's order form, or a note
// when the poster's size is not printed. "All prices…" opens the pricing sheet; a link under the order
// form the example of the show video.
//
// The storefront keeps nothing of the project: prices come from the package matrix and the order form,
// every download and order is the session's. Its own state is the package and frame the user chose and
// whether the example is open; it starts afresh each time the view comes on screen, when the frame the
// session asks for is preselected.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "engine/core/json.h"
#include "engine/print/packages.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class PackageMatrix;
class PrintOrderPanel;
class PrintOrderPanelView;
class QuietLink;
class StudioLabel;
class StudioSession;

class StorefrontSheet : public QWidget {
    Q_OBJECT
public:
    // What the storefront asks of the areas above it. A show command left empty is not offered.
    struct Outside {
        // Opens the show window of a project, or brings the one open for it to the front.
        std::function<void(const std::filesystem::path& project)> openShow;
        // The example of the show video, as a sheet's content.
        StudioViews::SheetView exampleSheet;
        // Opens the pricing sheet.
        std::function<void()> showPricing;
    };

    static constexpr int headerTop = 18;
    static constexpr int headerBottom = 12;
    static constexpr int horizontalPadding = 28;
    static constexpr int headlineSize = 22;
    static constexpr int headlineSpacing = 4;
    static constexpr int columnSpacing = 20;
    static constexpr int columnMaximumWidth = 1068;
    static constexpr int columnPadding = 18;
    static constexpr double cardCornerRadius = 10;
    static constexpr double cardOpacity = 0.08;
    static constexpr int cardPadding = 16;
    static constexpr int cardSpacing = 12;
    static constexpr int downloadSpacing = 10;
    static constexpr int orderRowSpacing = 14;
    static constexpr int sizeNoteMaximumWidth = 640;
    static constexpr int sizeNoteSpacing = 14;

    // The studio window makes it with `embedded` true.
    StorefrontSheet(StudioSession& session, bool embedded, Outside outside, QWidget* parent = nullptr);
    ~StorefrontSheet() override;

    [[nodiscard]] StudioSession& session() const { return session_; }
    [[nodiscard]] bool isEmbedded() const { return embedded_; }

    // --- Its state ---

    // None until a package is chosen; then the printed or the framed poster.
    [[nodiscard]] std::optional<Package> package() const { return package_; }
    void setPackage(std::optional<Package> package);
    // The frame of the framed package, "black" at first.
    [[nodiscard]] const QString& framedFrame() const { return framedFrame_; }
    void setFramedFrame(const QString& frame);
    // Whether the example sheet is open: setting it opens or ends the sheet.
    [[nodiscard]] bool showingExample() const { return exampleSheet_ != nullptr; }
    void setShowingExample(bool showing);
    [[nodiscard]] StudioSheet* exampleSheet() const { return exampleSheet_; }

    // --- Worked out from the session ---

    // The layout's paper, "A2" without a text one.
    [[nodiscard]] static std::string paper(const JSON& layout);
    // The name offered for the print file: the poster's slug, "-", the paper and "-300ppi.png".
    [[nodiscard]] static QString printFileName(const QString& slug, const JSON& layout);
    // The count of the orders, newest first, and where the newest stands: its shop state when shipped,
    // delivered, cancelled or failed, or refunded, else its arrival written from the days it keeps in the
    // language shown, else (an older record without them) the arrival text it was recorded with; ""
    // without orders.
    [[nodiscard]] static QString orderSummary(const JSON::Array& records);
    // The print file of the current layout; none until the full-resolution print is made.
    [[nodiscard]] std::optional<std::filesystem::path> printFile() const;

    // --- What its controls do ---

    // Saves a copy of the print file where the user chooses, or starts preparing it while there is none.
    void downloadPrintFile();
    // Opens "More options" of the sidebar and goes to the Fine-tune step, where the size changes.
    void changeSize();
    // Goes to the mosaic tab of the Fine-tune step, where the orders are listed.
    void seeOrder();
    // The frame the session asks for, when the shop lists it, chooses the framed package in it.
    void preselectFrame();

    // --- What it shows ---

    [[nodiscard]] QPushButton& allPricesButton() const { return *allPrices_; }
    [[nodiscard]] QPushButton& printFileButton() const { return *printFile_; }
    [[nodiscard]] QPushButton& printerPDFButton() const { return *printerPDF_; }
    [[nodiscard]] QPushButton& playButton() const { return *play_; }
    [[nodiscard]] QWidget& orderRow() const { return *orderRow_; }
    [[nodiscard]] QLabel& orderSummaryLabel() const { return *orderSummary_; }
    [[nodiscard]] QuietLink& seeOrderLink() const { return *seeOrder_; }
    [[nodiscard]] QLabel& printNote() const { return *printNote_; }
    [[nodiscard]] PackageMatrix& matrix() const { return *matrix_; }
    // The package detail: one of the prompt, the size note and the order form.
    [[nodiscard]] QLabel* prompt() const { return prompt_; }
    [[nodiscard]] QWidget* sizeNote() const { return sizeNote_; }
    [[nodiscard]] PrintOrderPanelView* orderPanel() const { return orderPanel_; }
    // Under the order form while there is an example to show.
    [[nodiscard]] QuietLink* exampleLink() const { return exampleLink_; }

signals:
    void packageChanged();
    void framedFrameChanged();
    void showingExampleChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The card's buttons, the order row and the print note, from the session's layout, job and orders.
    void followCard();
    // The package detail for the package and the paper: made again only when what it shows changes.
    void followDetail();
    void clearDetail();

    StudioSession& session_;
    bool embedded_;
    Outside outside_;
    std::optional<Package> package_;
    QString framedFrame_ = QStringLiteral("black");
    QPointer<StudioSheet> exampleSheet_;

    QPushButton* allPrices_ = nullptr;
    QPushButton* printFile_ = nullptr;
    QPushButton* printerPDF_ = nullptr;
    QPushButton* play_ = nullptr;
    QWidget* orderRow_ = nullptr;
    QLabel* orderSummary_ = nullptr;
    QuietLink* seeOrder_ = nullptr;
    QLabel* printNote_ = nullptr;
    PackageMatrix* matrix_ = nullptr;
    QWidget* detail_ = nullptr;
    // What the detail shows now, as the words it is made from; none before it is made.
    std::optional<QString> shownDetail_;
    QLabel* prompt_ = nullptr;
    QWidget* sizeNote_ = nullptr;
    PrintOrderPanel* orderModel_ = nullptr;
    PrintOrderPanelView* orderPanel_ = nullptr;
    QuietLink* exampleLink_ = nullptr;
};

}  // namespace rirazovar
