#pragma once
// The feedback form: what kind of feedback it is, a few words, an optional reply address and picture
// of the window, "What we send" (exactly the facts that travel with the report) and Send; after
// sending, a short thank-you in the same place. Everything it shows and edits is the feedback centre's;
// the form keeps only the keyboard focus, and redraws as the centre changes. Escape, in either state,
// calls the host's close action. Where the host gives less height than the form would take (its panel),
// the sections scroll and Send stays in view. A build without a feedback service says, beside Send and in
// the thanks, that the report is kept and sent once a service is set up.
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTextEdit;
class QToolButton;

namespace rirazovar {

class FeedbackCenter;
class StudioCheckbox;
class StudioFilledButton;
class StudioQuietButton;

class FeedbackForm : public QWidget {
    Q_OBJECT
public:
    // One column with room round it: the host shows 400 points of width.
    static constexpr int columnWidth = 360;
    static constexpr int padding = 20;
    static constexpr int formWidth = columnWidth + 2 * padding;
    static constexpr int sectionSpacing = 14;
    // Between the chips, side by side and row under row.
    static constexpr int chipSpacing = 6;
    // The picture's preview is this high.
    static constexpr double previewHeight = 96;
    // The message field shows at least and at most this many lines; its box is at least this high.
    static constexpr int minimumLines = 3;
    static constexpr int maximumLines = 8;
    static constexpr int wordsBoxHeight = 76;

    // One row of "What we send".
    struct Fact {
        QString label;
        QString value;
        friend bool operator==(const Fact&, const Fact&) = default;
    };

    // `onClose` is the host's: it hides the popover or the panel.
    FeedbackForm(FeedbackCenter& center, std::function<void()> onClose, QWidget* parent = nullptr);

    // The rows of "What we send": the application, the system, the language and the screen, then every
    // fact of the context that has a value, in the context's order; a flag reads "Yes" or "No".
    [[nodiscard]] std::vector<Fact> facts() const;
    // The preview of a picture `picture` points large: 96 high, as wide as keeps the picture's shape (a
    // picture without height counts as one point high).
    [[nodiscard]] static QSizeF previewSize(QSizeF picture);
    // Whether chips of these widths fit side by side in `width`; otherwise they stand two by two.
    [[nodiscard]] static bool chipsFitOneRow(const std::vector<int>& widths, int width);

    // The two states: composing, and the thanks once sent.
    [[nodiscard]] QWidget& composing() const { return *composing_; }
    [[nodiscard]] QWidget& thanks() const { return *thanks_; }
    // The chips in the order of the kinds, and the row that lays them out.
    [[nodiscard]] const std::vector<StudioQuietButton*>& chips() const { return chips_; }
    [[nodiscard]] QWidget& chipRow() const { return *chipRow_; }
    [[nodiscard]] QTextEdit& wordsField() const { return *words_; }
    [[nodiscard]] QLineEdit& emailField() const { return *email_; }
    [[nodiscard]] StudioCheckbox& pictureBox() const { return *pictureBox_; }
    // The picture and its caption, under the check box.
    [[nodiscard]] QWidget& preview() const { return *preview_; }
    [[nodiscard]] QWidget& previewPicture() const { return *previewPicture_; }
    [[nodiscard]] QToolButton& detailsDisclosure() const { return *disclosure_; }
    [[nodiscard]] QWidget& details() const { return *details_; }
    [[nodiscard]] StudioFilledButton& sendButton() const { return *send_; }
    [[nodiscard]] QLabel& sendError() const { return *sendError_; }
    // What becomes of a report in a build without a feedback service, beside Send; and the thanks' line.
    [[nodiscard]] QLabel& keptNote() const { return *keptNote_; }
    [[nodiscard]] QLabel& thanksLine() const { return *thanksLine_; }
    [[nodiscard]] static QString keptText();

    // Always 400 points wide, and as high as its content at that width.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* makeComposing();
    [[nodiscard]] QWidget* makeThanks();
    void showState();
    void showTag();
    void showWords();
    void showEmail();
    void showPicture();
    void showDetails();
    void showFacts();
    void showSendState();

    FeedbackCenter& center_;
    std::function<void()> onClose_;
    QWidget* composing_ = nullptr;
    QScrollArea* body_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* thanks_ = nullptr;
    std::vector<StudioQuietButton*> chips_;
    QWidget* chipRow_ = nullptr;
    QTextEdit* words_ = nullptr;
    QLineEdit* email_ = nullptr;
    StudioCheckbox* pictureBox_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* previewPicture_ = nullptr;
    QToolButton* disclosure_ = nullptr;
    QWidget* details_ = nullptr;
    QWidget* factGrid_ = nullptr;
    StudioFilledButton* send_ = nullptr;
    QLabel* sendError_ = nullptr;
    QLabel* keptNote_ = nullptr;
    QLabel* thanksLine_ = nullptr;
};

}  // namespace rirazovar
