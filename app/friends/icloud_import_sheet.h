#pragma once
// The import of a public iCloud link, the content of the studio's sheet for an import request: the
// title and what links are taken, the link field with "Look up", the album's summary card, the error
// in red, the download's progress, and "Cancel" (Escape, which also stops a download) and "Add N files"
// (Return; Return in the link field looks the link up). The sheet looks
// the link up each time it is shown, unless it shows an album already.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/friends/icloud_import_model.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace rirazovar {

class BusySpinner;
class StudioCard;
class StudioFilledButton;
class StudioSession;
class StudioSheet;

class ICloudImportSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int padding = 24;
    static constexpr int spacing = 14;
    static constexpr int bodyHeight = 480;  // the most the scrolling part takes before it scrolls
    static constexpr double cardRadius = 10;
    static constexpr int cardPadding = 12;

    // The sheet closes through StudioSheet::finish() when the model says so.
    ICloudImportSheet(StudioSession& session, const QString& text, StudioSheet& sheet);
    // The maker of StudioViews::iCloudImportSheet.
    [[nodiscard]] static QWidget* make(StudioSession& session, const QString& text, StudioSheet& sheet);

    [[nodiscard]] ICloudImportModel& model() { return model_; }

    [[nodiscard]] QLineEdit& linkField() const { return *field_; }
    [[nodiscard]] QPushButton& lookUpButton() const { return *lookUp_; }
    [[nodiscard]] QLabel& notALinkLabel() const { return *notALink_; }
    [[nodiscard]] BusySpinner& spinner() const { return *spinner_; }
    [[nodiscard]] StudioCard& card() const { return *card_; }
    [[nodiscard]] QLabel& cardTitle() const { return *cardTitle_; }
    [[nodiscard]] QLabel& sharedBy() const { return *sharedBy_; }
    [[nodiscard]] QLabel& counts() const { return *counts_; }
    [[nodiscard]] QLabel& note() const { return *note_; }
    [[nodiscard]] QLabel& errorLabel() const { return *error_; }
    [[nodiscard]] QProgressBar& progressBar() const { return *bar_; }
    [[nodiscard]] QLabel& progressLabel() const { return *progressLabel_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] QPushButton& addButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    ICloudImportModel model_;
    QPointer<StudioSheet> sheet_;
    QWidget* scroll_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* lookUp_ = nullptr;
    QLabel* notALink_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    StudioCard* card_ = nullptr;
    QLabel* cardTitle_ = nullptr;
    QLabel* sharedBy_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* progress_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    StudioFilledButton* add_ = nullptr;
};

}  // namespace rirazovar
