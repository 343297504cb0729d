#pragma once
// The cards of the choice of a subject: a person's face with the name under it, or an album's, a trip's or
// a day's cover with a title and a detail line. A grid of them is a list view in icon mode over a small
// model, drawn by one delegate: only the cards in sight are painted, and only their images are read. The
// grid lays itself out in adaptive columns (as many of at least the minimum width as fit, widened up to
// the maximum, the whole centred) and is as tall as all its rows, so that a scroll area around it scrolls.
//
// A chosen card is a selected item of its view: the delegate draws the accent ring for it, and assistive
// technology hears it selected. The images (faces, covers) come from the process-wide image cache, read
// off the GUI thread; a card shows its placeholder until its image arrives, and keeps it when the file
// is missing or no image.
#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/look/studio_palette.h"

namespace rirazovar {

// What one card shows.
struct SubjectCard {
    // A face over a name, or a cover over a title.
    enum class Kind { person, cover };

    Kind kind = Kind::person;
    std::string uuid;           // the person's, album's or event's: identifies the card
    QString title;              // the name, "Not named yet", the album's title, the trip's place or title
    bool quietTitle = false;    // the title in secondary ink ("Not named yet")
    QString detail;             // "26 photos", "40 photos · 2019 – 2023", "Italy · 40 photos"
    QString initial;            // the face placeholder's letter: the name's first character, else "?"
    std::string symbol;         // the icon in place of a missing cover
    std::optional<std::filesystem::path> image;  // the face or the cover
    QString accessibleName;

    friend bool operator==(const SubjectCard&, const SubjectCard&) = default;
};

class SubjectCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The card's image as a QImage once the cache holds it; a null image until then (asking for it starts
    // its load) and when it cannot be read.
    static constexpr int imageRole = Qt::UserRole + 1;

    explicit SubjectCardModel(QObject* parent = nullptr);

    [[nodiscard]] const std::vector<SubjectCard>& cards() const { return cards_; }
    // New cards. Equal cards change nothing; the same cards in the same order with other contents are
    // changed in place (the view keeps its place and its selection); anything else resets the model.
    void setCards(std::vector<SubjectCard> cards);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    void imageLoaded(const QString& key, bool ok);

    std::vector<SubjectCard> cards_;
    // Images being read, and those that could not be read (not asked again).
    mutable std::set<QString> loading_;
    mutable std::set<QString> unreadable_;
};

// Paints the cards of a grid.
class SubjectCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The face, the room for its shadow above it, the space under it and the name's area.
    static constexpr double faceSide = 100;
    static constexpr double shadowRoom = 6;
    static constexpr double faceGap = 8;
    static constexpr double nameArea = 50;
    // The cover, and the space between a cover card's rows.
    static constexpr double coverHeight = 150;
    static constexpr double coverGap = 6;
    static constexpr double coverRadius = 10;

    SubjectCardDelegate(AdaptiveColour accent, QObject* parent = nullptr);

    // The height of a card of a kind (without the space between rows).
    [[nodiscard]] static int cardHeight(SubjectCard::Kind kind);

    // The size of one cell of the grid: the card with the space beside and below it.
    void setCellSize(QSize size, int columnSpacing, int rowSpacing);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the card stands in its cell.
    [[nodiscard]] QRectF cardRect(const QRect& cell) const;

private:
    void paintPerson(QPainter& painter, const QRectF& card, const SubjectCard& item, const QImage& image,
                     bool chosen) const;
    void paintCover(QPainter& painter, const QRectF& card, const SubjectCard& item, const QImage& image,
                    bool chosen, double ratio) const;

    AdaptiveColour accent_;
    QSize cell_;
    int columnSpacing_ = 0;
    int rowSpacing_ = 0;
};

class CardGrid : public QListView {
    Q_OBJECT
public:
    // The adaptive columns of a grid and the space between its rows.
    struct Columns {
        int minimum = 0;
        int maximum = 0;
        int spacing = 0;
        int rowSpacing = 0;
    };
    static constexpr Columns peopleColumns{118, 150, 18, 22};
    static constexpr Columns albumColumns{170, 210, 18, 22};

    // How the columns fill a width: how many, how wide each, and the margin before the first that
    // centres them.
    struct Layout {
        int count = 1;
        int width = 0;
        double margin = 0;
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    [[nodiscard]] static Layout layoutFor(int available, const Columns& columns);

    CardGrid(SubjectCard::Kind kind, Columns columns, AdaptiveColour accent, QWidget* parent = nullptr);

    [[nodiscard]] SubjectCardModel& cards() { return model_; }
    [[nodiscard]] const SubjectCardModel& cards() const { return model_; }
    [[nodiscard]] const Layout& layout() const { return layout_; }

    // The chosen cards, by row: they become the view's selected items.
    void setChosenRows(const std::vector<int>& rows);
    [[nodiscard]] std::vector<int> chosenRows() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // A card was clicked, or Space pressed on the current one.
    void cardPressed(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout(int width);

    SubjectCard::Kind kind_;
    Columns columns_;
    SubjectCardModel model_;
    SubjectCardDelegate delegate_;
    Layout layout_;
};

}  // namespace rirazovar
