#pragma once
// The printed and the framed poster side by side, as the storefront offers them: each column the user's
// own poster as it would arrive, the package's name, its starting price at the poster's paper size and
// the size it is for, and what the package holds; the recommended package carries a badge. A click on a
// column chooses its package. Under the columns, what comes with every package and what the prices
// include.
//
// The columns are a plain function of the layout, the shop catalogue and the frame chosen for the framed
// poster, worked out again whenever the layout changes or the embedder says its choice changed. The
// chosen package and the frame live with the embedder.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/design/framed_poster.h"
#include "app/studio/button_look.h"
#include "engine/core/json.h"
#include "engine/print/packages.h"

class QLabel;

namespace rirazovar {

class StudioBadge;
class StudioSession;

// One line of a package's list of parts, in the user's language. The texts of one list are distinct.
struct PackagePart {
    QString text;

    friend bool operator==(const PackagePart&, const PackagePart&) = default;
};

// One column: a button in the tile look whose whole rectangle chooses the package. Read out as one
// element: the package's name, the price line when there is one, and the caption.
class PackageColumn : public ContentButton {
    Q_OBJECT
public:
    struct Fields {
        Package package;
        bool chosen = false;
        std::optional<QString> price;  // "from €39"; none without a price
        QString caption;               // the size the price is for, or why there is none
        std::vector<PackagePart> parts;
        FramedPoster::Fields picture;

        friend bool operator==(const Fields& a, const Fields& b);
    };

    static constexpr double cornerRadius = 10;
    static constexpr int padding = 10;
    static constexpr int spacing = 6;
    static constexpr int pictureHeight = 92;
    static constexpr double pictureCornerRadius = 6;
    static constexpr int badgeInset = 6;
    static constexpr int partsSpacing = 3;

    // `action` runs on every click.
    PackageColumn(Fields fields, std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] const Fields& fields() const { return fields_; }
    void setFields(Fields fields);
    // The name, the price line when there is one and the caption, joined with ", ".
    [[nodiscard]] static QString accessibilityLabel(const Fields& fields);

    [[nodiscard]] FramedPoster& picture() const { return *picture_; }
    // None on a column without the badge.
    [[nodiscard]] StudioBadge* badge() const { return badge_; }
    [[nodiscard]] QLabel& name() const { return *name_; }
    [[nodiscard]] QLabel& price() const { return *price_; }
    [[nodiscard]] QLabel& caption() const { return *caption_; }
    // The guests' note: shown in the printed column; the framed column keeps its room, unseen.
    [[nodiscard]] QLabel& note() const { return *note_; }
    [[nodiscard]] const std::vector<QWidget*>& partRows() const { return partRows_; }

private:
    void follow();

    Fields fields_;
    FramedPoster* picture_ = nullptr;
    StudioBadge* badge_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* parts_ = nullptr;
    std::vector<QWidget*> partRows_;
};

// The two lines under the columns. Where each fits on one line beside at least 8 points of space and
// the 14 between, they stand at the trailing edge; otherwise they wrap at the leading edge.
class PackageMatrixFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumSpace = 8;
    static constexpr int spacing = 14;
    static constexpr int lineSpacing = 2;

    explicit PackageMatrixFooter(QWidget* parent = nullptr);

    // Whether the lines stand at the trailing edge, at a width.
    [[nodiscard]] bool trailingAt(int width) const;
    [[nodiscard]] const std::vector<QLabel*>& lines() const { return lines_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    [[nodiscard]] int widestLine() const;

    std::vector<QLabel*> lines_;
};

class PackageMatrix : public QWidget {
    Q_OBJECT
public:
    // The embedder's chosen package: read, and set by a click on a column.
    struct Binding {
        std::function<std::optional<Package>()> get;
        std::function<void(Package)> set;
    };

    static constexpr int spacing = 8;
    static constexpr int columnSpacing = 12;
    // The moulding's share of the framed poster's width, and the framed poster's share of the picture.
    static constexpr double printedMoulding = 0.034;
    static constexpr double framedMoulding = 0.05;
    static constexpr double pictureShare = 0.8;

    // What each package holds, in the user's language.
    [[nodiscard]] static std::vector<PackagePart> parts(Package package);
    // The printed column, then the framed one: the layout's paper ("A2" without a text one) priced for
    // the column's frame ("none" for the printed poster), the preview in that frame.
    [[nodiscard]] static std::vector<PackageColumn::Fields> columns(const JSON& layout,
                                                                    const std::optional<std::filesystem::path>& preview,
                                                                    const QString& framedFrame,
                                                                    std::optional<Package> chosen);

    // `framedFrame` reads the frame chosen for the framed package.
    PackageMatrix(StudioSession& session, Binding package, std::function<QString()> framedFrame,
                  QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<PackageColumn*>& columnViews() const { return columns_; }
    [[nodiscard]] PackageMatrixFooter& footer() const { return *footer_; }
    // Works the columns out again: the embedder's package or frame changed.
    void follow();

private:
    StudioSession& session_;
    Binding package_;
    std::function<QString()> framedFrame_;
    std::vector<PackageColumn*> columns_;
    PackageMatrixFooter* footer_ = nullptr;
};

}  // namespace rirazovar
